"""The Python module draxen (python/draxen_module.cpp), run by ctest as
Python.Module with PYTHONPATH at the module's build folder.  Every model is
checked against every clause and constraint, every UNSAT answer, core and
optimum against brute force over all assignments of small instances."""
import bz2
import gzip
import itertools
import lzma
import os
import pathlib
import random
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

import draxen

SOURCE = pathlib.Path(__file__).resolve().parents[2]
MODES = ("linear", "cores", "hybrid")


# ---------------------------------------------------------------- oracle

def lit_true(lit, assignment):
    """assignment: a tuple of bools, variable v at index v-1."""
    return assignment[abs(lit) - 1] == (lit > 0)


def pb_sum(terms, assignment):
    return sum(c for c, l in terms if lit_true(l, assignment))


def holds(constraint, assignment):
    kind, *rest = constraint
    if kind == "clause":
        return any(lit_true(l, assignment) for l in rest[0])
    terms, op, bound = rest
    s = pb_sum(terms, assignment)
    return s >= bound if op == ">=" else s <= bound if op == "<=" else s == bound


def assignments(n):
    return itertools.product((False, True), repeat=n)


def brute_min(n, constraints, objective=None, assumed=()):
    """The least objective value over the models (0 without an objective),
    None when there is no model."""
    best = None
    for a in assignments(n):
        if all(lit_true(l, a) for l in assumed) and all(holds(c, a) for c in constraints):
            v = pb_sum(objective, a) if objective else 0
            best = v if best is None else min(best, v)
    return best


def model_tuple(model, n):
    """The solver's model (signed literals) as the oracle's tuple of n bools;
    variables the solver never met are false."""
    a = [False] * n
    for lit in model:
        if abs(lit) <= n:
            a[abs(lit) - 1] = lit > 0
    return tuple(a)


def add(solver, constraint):
    if constraint[0] == "clause":
        solver.add_clause(constraint[1])
    else:
        solver.add_pb(*constraint[1:])


def random_clause(rng, n, width=3):
    return [rng.choice((-1, 1)) * v for v in rng.sample(range(1, n + 1), width)]


def random_pb(rng, n, hidden=None):
    """A random PB constraint; one that the assignment hidden satisfies when
    given (so that instances are satisfiable often enough)."""
    terms = [(rng.choice((-1, 1)) * rng.randint(1, 9), rng.choice((-1, 1)) * v)
             for v in rng.sample(range(1, n + 1), rng.randint(2, min(5, n)))]
    op = rng.choice((">=", ">=", "<=", "<=", "=="))
    if hidden is None:
        total = sum(abs(c) for c, _ in terms)
        return ("pb", terms, op, rng.randint(-total // 2, total))
    value = pb_sum(terms, hidden)
    return ("pb", terms, op, value - rng.randint(0, 4) if op == ">=" else value + rng.randint(0, 4) if op == "<=" else value)


def random_hidden(rng, n):
    """An assignment for random_pb, or None (a third of the time)."""
    return None if rng.random() < 0.3 else tuple(rng.random() < 0.5 for _ in range(n))


def pigeonhole(holes):
    """holes + 1 pigeons into holes: unsatisfiable, and hard for resolution."""
    var = lambda p, h: p * holes + h + 1  # noqa: E731
    clauses = [[var(p, h) for h in range(holes)] for p in range(holes + 1)]
    for h in range(holes):
        for p, q in itertools.combinations(range(holes + 1), 2):
            clauses.append([-var(p, h), -var(q, h)])
    return clauses


# ---------------------------------------------------------------- solving

def test_random_cnf_incremental_models_and_cores_match_brute_force():
    rng = random.Random(7)
    for round_ in range(25):
        n = rng.randint(4, 9)
        s = draxen.Solver(seed=round_)
        constraints = []
        # Clauses arrive in batches between solves: each solve sees them all.
        for _batch in range(4):
            for _ in range(rng.randint(2, 2 * n)):
                constraints.append(("clause", random_clause(rng, n)))
                add(s, constraints[-1])
            assumed = [rng.choice((-1, 1)) * v for v in rng.sample(range(1, n + 1), rng.randint(0, 3))]
            answer = s.solve(assumptions=assumed)
            expected = brute_min(n, constraints, assumed=assumed) is not None
            assert answer is expected
            if answer:
                a = model_tuple(s.get_model(), n)
                assert all(holds(c, a) for c in constraints)
                assert all(lit_true(l, a) for l in assumed)
                assert s.get_core() is None
            else:
                core = s.get_core()
                assert set(core) <= set(assumed)
                assert brute_min(n, constraints, assumed=core) is None  # the core alone is unsatisfiable
                assert s.get_model() is None
            if brute_min(n, constraints) is None:
                break


def test_pb_optima_match_brute_force_in_every_mode():
    rng = random.Random(11)
    for round_ in range(30):
        n = rng.randint(3, 8)
        hidden = random_hidden(rng, n)
        constraints = [random_pb(rng, n, hidden) for _ in range(rng.randint(1, 4))]
        constraints += [("clause", random_clause(rng, n, 2)) for _ in range(rng.randint(0, 3))]
        objective = [(rng.randint(-9, 9), rng.choice((-1, 1)) * v) for v in range(1, n + 1)]
        expected = brute_min(n, constraints, objective)
        for mode in MODES:
            s = draxen.Solver()
            for c in constraints:
                add(s, c)
            seen = []
            best = s.minimize(objective, mode, on_model=seen.append)
            assert best == expected, (mode, constraints, objective)
            if expected is None:
                assert s.status is False and s.get_model() is None and seen == []
                continue
            assert s.status is True and s.optimal and s.lower_bound == best
            a = model_tuple(s.get_model(), n)
            assert all(holds(c, a) for c in constraints)
            assert pb_sum(objective, a) == best
            assert seen and seen[-1] == best and seen == sorted(seen, reverse=True)
            # The objective's bound never reaches the solver's constraints.
            assert s.solve() is True


def test_minimize_under_assumptions_and_a_callback_that_raises():
    s = draxen.Solver()
    s.add_clauses([[1, 2, 3], [-1, -2]])
    assert s.minimize([(1, 1), (2, 2), (4, 3)], assumptions=[-1]) == 2
    assert s.minimize([(1, 1), (2, 2), (4, 3)]) == 1  # the assumption held for one call only

    def stop(value):
        raise RuntimeError(f"seen {value}")

    with pytest.raises(RuntimeError, match="seen"):
        s.minimize([(1, 1), (2, 2), (4, 3)], on_model=stop)
    assert s.minimize([(1, 1), (2, 2), (4, 3)]) == 1  # usable afterwards


def test_limits_and_interrupts_answer_none_and_leave_the_solver_usable():
    s = draxen.Solver()
    s.add_clauses(pigeonhole(11))
    assert s.solve(conflict_limit=100) is None
    assert s.status is None and s.get_model() is None and s.get_core() is None
    start = time.process_time()
    assert s.solve(time_limit=0.2) is None
    assert time.process_time() - start < 5
    assert s.minimize([(1, 1)], conflict_limit=50) is None and s.lower_bound is not None

    # From another thread: the search runs without the GIL, so the thread
    # runs, and every other call meanwhile is refused.
    refused = []

    def stopper():
        time.sleep(0.3)
        try:
            s.add_clause([1])
        except draxen.Error as e:
            refused.append(str(e))
        s.interrupt()

    thread = threading.Thread(target=stopper)
    thread.start()
    start = time.monotonic()
    assert s.solve(time_limit=60) is None
    thread.join()
    assert time.monotonic() - start < 10
    assert refused and "solving in another thread" in refused[0]
    assert "solving" not in repr(s)
    s.add_clause([1])  # usable again, and the interrupt is spent
    assert s.solve(assumptions=[-1]) is False and s.get_core() == [-1]


def test_ctrl_c_stops_a_search_on_the_main_thread():
    if threading.current_thread() is not threading.main_thread():
        pytest.skip("signals reach the main thread only")
    s = draxen.Solver()
    s.add_clauses(pigeonhole(11))
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    start = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        s.solve(time_limit=60)
    timer.join()
    assert time.monotonic() - start < 10
    assert s.status is None
    assert s.solve(conflict_limit=10) is None  # usable afterwards


def random_instance(seed):
    rng = random.Random(seed)
    n = 8
    constraints = [("clause", random_clause(rng, n)) for _ in range(rng.randint(10, 32))]
    constraints += [random_pb(rng, n, random_hidden(rng, n)) for _ in range(2)]
    objective = [(rng.randint(1, 9), rng.choice((-1, 1)) * v) for v in range(1, n + 1)]
    return constraints, objective


def answer_of(instance):
    constraints, objective = instance
    s = draxen.Solver(preset="fast-target")
    for c in constraints:
        add(s, c)
    sat = s.solve()
    return sat, s.minimize(objective, "hybrid")


def test_a_solver_per_thread_answers_as_alone():
    instances = [random_instance(seed) for seed in range(24)]
    alone = [answer_of(i) for i in instances]
    assert alone == [(brute_min(8, c) is not None, brute_min(8, c, o)) for c, o in instances]
    results = [None] * len(instances)

    def work(k):
        for j in range(k, len(instances), 4):
            results[j] = answer_of(instances[j])

    threads = [threading.Thread(target=work, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == alone


# ---------------------------------------------------------------- files

def write(path, text, compress=None):
    data = text.encode()
    if compress == "gz":
        data = gzip.compress(data)
    elif compress == "bz2":
        data = bz2.compress(data)
    elif compress == "xz":
        data = lzma.compress(data)
    elif compress == "zst":
        zstd = shutil.which("zstd")
        if zstd is None:
            pytest.skip("zstd (Debian's zstd) is not installed")
        data = subprocess.run([zstd, "-q", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout
    path.write_bytes(data)
    return path


def opb_text(n, constraints, objective, maximise=False):
    def terms(ts):
        return " ".join(f"{c:+d} {'~' if l < 0 else ''}x{abs(l)}" for c, l in ts)

    lines = [f"* #variable= {n} #constraint= {len(constraints)}"]
    if objective:
        lines.append(f"{'max' if maximise else 'min'}: {terms(objective)} ;")
    for c in constraints:
        ts, op, bound = ([(1, l) for l in c[1]], ">=", 1) if c[0] == "clause" else c[1:]
        lines.append(f"{terms(ts)} {'=' if op == '==' else op} {bound} ;")
    return "\n".join(lines) + "\n"


def pb_block(ts, op, goal, objective=None):
    lines = [f"# PBType : {dict(zip(('>=', '<=', '=='), ('GE', 'SE', 'E')))[op]}"]
    if objective:
        lines.append(f"# PBObj : {objective}")
    lines += [f"# PBGoal : {goal}", f"# NumCoef : {len(ts)}"] + [f"v{l} c{c}" for c, l in ts]
    return lines


@pytest.mark.parametrize("compress", [None, "gz", "bz2", "xz", "zst"])
def test_files_of_every_format_solve_to_the_brute_force_optimum(tmp_path, compress):
    rng = random.Random(str(compress))
    n = 7
    clauses = [random_clause(rng, n) for _ in range(8)]
    pbs = [random_pb(rng, n, random_hidden(rng, n)) for _ in range(2)]
    objective = [(rng.choice((-1, 1)) * rng.randint(1, 9), rng.choice((-1, 1)) * v) for v in range(1, n + 1)]
    constraints = [("clause", c) for c in clauses] + pbs
    suffix = "." + compress if compress else ""

    # CNF: a model or UNSAT.
    cnf = "c made by the test\np cnf %d %d\n" % (n, len(clauses)) + "".join(
        " ".join(map(str, c)) + " 0\n" for c in clauses)
    r = draxen.solve_file(write(tmp_path / ("a.cnf" + suffix), cnf))
    assert r.format == "cnf" and r.optimum is None
    feasible = brute_min(n, constraints[: len(clauses)]) is not None
    assert r.status == ("SATISFIABLE" if feasible else "UNSATISFIABLE")
    if feasible:
        assert len(r.model) == n and all(holds(c, model_tuple(r.model, n)) for c in constraints[: len(clauses)])

    # OPB, minimised and maximised.
    for maximise in (False, True):
        sign = -1 if maximise else 1
        expected = brute_min(n, constraints, [(sign * c, l) for c, l in objective])
        path = write(tmp_path / ("b%d.opb" % maximise + suffix), opb_text(n, constraints, objective, maximise))
        r = draxen.solve_file(path, mode=MODES[maximise])
        if expected is None:
            assert r.status == "UNSATISFIABLE" and r.model is None
            continue
        assert (r.status, r.optimum, r.optimal) == ("OPTIMUM FOUND", sign * expected, True)
        a = model_tuple(r.model, n)
        assert all(holds(c, a) for c in constraints) and pb_sum(objective, a) == r.optimum
        s = draxen.Solver.from_file(path)
        assert s.file_format == "opb" and s.file_value(s.minimize(s.objective)) == r.optimum
        assert f"0 clauses, {len(constraints)} PB constraints" in repr(s)

    # The pair: the CNF file and its ".pb" file (the PB file stays plain).
    blocks = ["* the PB file"]
    for _, ts, op, bound in pbs:
        blocks += pb_block(ts, op, bound)
    blocks += pb_block(objective, "<=", sum(abs(c) for c, _ in objective), "MIN")
    write(tmp_path / "c.cnf.pb", "\n".join(blocks) + "\n")
    r = draxen.solve_file(write(tmp_path / ("c.cnf" + suffix), cnf))
    expected = brute_min(n, constraints, objective)
    assert r.format == "pair" and r.optimum == expected
    if expected is not None:
        a = model_tuple(r.model, n)
        assert r.status == "OPTIMUM FOUND" and all(holds(c, a) for c in constraints)
        assert pb_sum(objective, a) == expected

    # WCNF, both forms: hard clauses and weighted soft ones (an empty one too).
    soft = [(rng.randint(1, 20), random_clause(rng, n, rng.randint(1, 2))) for _ in range(6)]
    best = None  # the least cost, by brute force
    for a in assignments(n):
        if all(holds(("clause", c), a) for c in clauses[:5]):
            cost = 7 + sum(w for w, c in soft if not holds(("clause", c), a))
            best = cost if best is None else min(best, cost)
    top = 1000
    classic = f"p wcnf {n} {5 + len(soft) + 1} {top}\n" + "".join(
        f"{top} {' '.join(map(str, c))} 0\n" for c in clauses[:5]) + "".join(
        f"{w} {' '.join(map(str, c))} 0\n" for w, c in soft) + "7 0\n"
    current = "c current form\n" + "".join(f"h {' '.join(map(str, c))} 0\n" for c in clauses[:5]) + "".join(
        f"{w} {' '.join(map(str, c))} 0\n" for w, c in soft) + "7 0\n"
    for name, text in (("d.wcnf", classic), ("e.wcnf", current)):
        r = draxen.solve_file(write(tmp_path / (name + suffix), text), mode="cores")
        assert r.format == "wcnf"
        if best is None:
            assert r.status == "UNSATISFIABLE"
            continue
        assert (r.status, r.optimum) == ("OPTIMUM FOUND", best)
        a = model_tuple(r.model, n)
        used = max(abs(l) for c in clauses[:5] + [c for _, c in soft] for l in c)
        assert len(r.model) == (n if name == "d.wcnf" else used)  # the current form declares no count
        assert all(holds(("clause", c), a) for c in clauses[:5])
        assert 7 + sum(w for w, c in soft if not holds(("clause", c), a)) == best


@pytest.mark.parametrize("name,text,where", [
    ("bad.cnf", "p cnf 3 2\n1 2 0\n1 x 0\n", "bad.cnf.gz:3: expected a literal"),
    ("bad.opb", "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 >= 1 ;\n+1 x3 >= 1 ;\n", "bad.opb.gz:3: variable .x3. is beyond"),
    ("bad.wcnf", "p wcnf 2 2 10\n10 1 2 0\n0 -1 0\n", "bad.wcnf.gz:3: the weight 0"),
    ("bad.txt", "hello\n", "bad.txt.gz: cannot tell the format"),
])
def test_a_bad_file_raises_naming_the_file_and_line(tmp_path, name, text, where):
    path = write(tmp_path / (name + ".gz"), text, "gz")
    with pytest.raises(draxen.Error, match=where):
        draxen.Solver.from_file(path)
    with pytest.raises(draxen.Error, match=where):
        draxen.solve_file(str(path))


def test_missing_truncated_and_unknown_files(tmp_path):
    with pytest.raises(FileNotFoundError):
        draxen.solve_file(tmp_path / "none.cnf")
    write(tmp_path / "t.cnf.gz", "p cnf 1 1\n1 0\n" * 100, "gz")
    (tmp_path / "t.cnf.gz").write_bytes((tmp_path / "t.cnf.gz").read_bytes()[:30])
    with pytest.raises(draxen.Error, match="t.cnf.gz.*truncated"):
        draxen.solve_file(tmp_path / "t.cnf.gz")
    with pytest.raises(draxen.Error, match="unknown format"):
        draxen.solve_file(tmp_path / "t.cnf.gz", format="dimacs")
    write(tmp_path / "u.wcnf", "p wcnf 1 2 5\n5 0\n3 1 0\n")  # an empty hard clause
    assert draxen.solve_file(tmp_path / "u.wcnf").status == "UNSATISFIABLE"


# ---------------------------------------------------------------- the object

def test_with_block_closes_the_solver_and_writes_the_proof(tmp_path):
    proof = tmp_path / "proof.drat"
    with draxen.Solver() as s:
        s.trace_proof(proof)
        s.add_clauses(pigeonhole(3))
        assert s.solve() is False and s.get_core() == []
    assert repr(s) == "<draxen.Solver (closed)>"
    assert proof.read_text().splitlines()[-1].strip() == "0"  # the empty clause, written out at the exit
    for call in (lambda: s.solve(), lambda: s.add_clause([1]), lambda: s.get_model(), lambda: s.stats):
        with pytest.raises(draxen.Error, match="closed"):
            call()
    s.close()  # again: nothing to do


@pytest.mark.parametrize("call,error,message", [
    (lambda s: s.add_clause(5), TypeError, "iterable of literals"),
    (lambda s: s.add_clause("12"), TypeError, "iterable of literals"),
    (lambda s: s.add_clause([1.5]), TypeError, "literal is an int"),
    (lambda s: s.add_clause([True]), TypeError, "literal is an int"),
    (lambda s: s.add_clause([1, 0]), draxen.Error, "literal 0"),
    (lambda s: s.add_clause([2 ** 40]), draxen.Error, "past the largest variable"),
    (lambda s: s.add_clauses([[1], [2, None]]), TypeError, "literal is an int"),
    (lambda s: s.add_pb([(1, 1)], "!=", 1), draxen.Error, "unknown relation"),
    (lambda s: s.add_pb([(1,)], ">=", 1), TypeError, "pair"),
    (lambda s: s.add_pb([(2 ** 70, 1)], ">=", 1), draxen.Error, "64 bits"),
    (lambda s: s.add_pb([(1, 1)], ">=", 2 ** 63), draxen.Error, "bound .* 64 bits"),
    (lambda s: s.solve(assumptions=[0]), draxen.Error, "literal 0"),
    (lambda s: s.solve(conflict_limit=-1), draxen.Error, "conflict_limit"),
    (lambda s: s.solve(time_limit="1"), TypeError, "time_limit"),
    (lambda s: s.minimize([(1, 1)], mode="fast"), draxen.Error, "unknown mode"),
    (lambda s: s.minimize([(1, 1)], on_model=3), TypeError, "on_model"),
    (lambda s: s.file_value(3), draxen.Error, "not read from a file"),
    (lambda s: draxen.Solver().trace_proof("/nonexistent/dir/proof"), draxen.Error, "cannot open"),
    (lambda s: s.trace_proof("proof"), draxen.Error, "before the first clause"),
    (lambda s: draxen.Solver(luby=1), TypeError, "luby is a bool"),
    (lambda s: draxen.Solver(preset="nope"), draxen.Error, "fast-luby"),
    (lambda s: draxen.Solver(reduce_interval=0), draxen.Error, "reduce_interval"),
    (lambda s: draxen.Solver(speed=3), TypeError, "unknown configuration keyword 'speed'"),
])
def test_misuse_raises_and_leaves_the_solver_as_it_was(call, error, message):
    s = draxen.Solver()
    s.add_clause([1, 2])
    with pytest.raises(error, match=message):
        call(s)
    assert issubclass(draxen.Error, ValueError)
    # Nothing of the refused call stayed: no clause, no assumption.
    assert s.get_model() is None and s.get_core() is None
    assert s.solve(assumptions=[-1]) is True and s.get_model() == [-1, 2]
    assert s.solve(assumptions=[-2]) is True and s.get_model() == [1, -2]


def test_literals_from_any_iterable_and_the_facts():
    s = draxen.Solver(preset="fast-luby", seed=3, target=True, core_budget=10)
    s.add_clause(x for x in (1, -2))
    s.add_clause(range(2, 4))
    s.add_clauses(([-1, 5], (-5,)))
    assert s.nof_vars() == s.vars == 5
    assert s.solve() is True
    model = s.get_model()
    assert len(model) == 5 and all(abs(l) == v for v, l in enumerate(model, 1))
    assert set(s.stats) >= {"conflicts", "decisions", "propagations", "restarts", "learned", "deleted"}
    assert "5 variables, 4 clauses" in repr(s) and "SAT" in repr(s)
    assert draxen.presets() == ["fast", "fast-luby", "fast-target"]
    for obj in (draxen, draxen.Solver, draxen.Solver.solve, draxen.Solver.minimize, draxen.solve_file,
                draxen.Result):
        assert obj.__doc__ and len(obj.__doc__) > 20


def test_the_example_runs():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    out = subprocess.run([sys.executable, str(SOURCE / "examples" / "python_example.py")], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    lines = out.stdout.splitlines()
    assert lines[0] in ("SAT [-1, 2, -3]", "SAT [1, -2, -3]")
    assert lines[1:] == [
        "UNSAT, failed assumptions [-1, -2, -3]",
        "optimum 1 (proved) [-1, -2, 3]",
        "error: add_clause: literal 0 is not a literal",
        "OPTIMUM FOUND -7 [1, 2, -3]",
    ]
