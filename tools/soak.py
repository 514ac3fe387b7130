#!/usr/bin/env python3
"""Differential soak test (not run by CI).

    tools/soak.py [--minutes M] [--seed S] [--draxen PATH] [--keep DIR]

Generates random instances without end until the time is up and checks every
answer of draxen:
  * CNF (-c): small ones (<= 14 variables) against brute force, larger ones
    (up to 120 variables near the threshold) against minisat when installed;
    every SAT assignment is checked against the clauses;
  * CNF + PB (default mode) and optimisation (-I) against brute force over
    <= 12 variables: the verdict, the assignment, and the reported optimum of
    the normalised objective.
Each instance runs under an option set drawn from a spread (-D 0/1, -b 0..5,
-S, -B, -G, -w, -s, -z; -H, -C, -N for optimisation).  Prints how many
instances ran and how many disagreed; a disagreement is saved to --keep and
makes the exit status 1.
"""
import argparse
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rand_cnf(rng, n, m, kmax=4):
    cl = []
    for _ in range(m):
        k = rng.randint(1, kmax) if rng.random() < 0.15 else 3
        k = min(k, n)
        vs = rng.sample(range(1, n + 1), k)
        cl.append([v if rng.random() < 0.5 else -v for v in vs])
    return cl


def cnf_text(n, cl):
    return 'p cnf %d %d\n' % (n, len(cl)) + ''.join(' '.join(map(str, c)) + ' 0\n' for c in cl)


def rand_pb(rng, n, count, objective):
    """Raw constraints [(type, goal, [(lit, coef)])] and an optional objective."""
    cons = []
    for _ in range(count):
        t = rng.choice(['GE', 'SE', 'E', 'GE', 'SE'])
        k = rng.randint(1, min(n, 6))
        terms = []
        for v in rng.sample(range(1, n + 1), k):
            lit = v if rng.random() < 0.6 else -v
            coef = rng.randint(-5, 6) or 1
            terms.append((lit, coef))
            if rng.random() < 0.1:
                terms.append((-lit if rng.random() < 0.5 else lit, rng.randint(1, 4)))
        lo = sum(c for _, c in terms if c < 0)
        hi = sum(c for _, c in terms if c > 0)
        goal = rng.randint(lo, hi)
        cons.append((t, goal, terms))
    obj = None
    if objective:
        k = rng.randint(1, n)
        terms = [(v if rng.random() < 0.7 else -v, rng.randint(-4, 9) or 2) for v in rng.sample(range(1, n + 1), k)]
        kind = rng.choice(['MIN', 'MAX'])
        if kind == 'MIN':
            obj = ('SE', sum(c for _, c in terms if c > 0), terms, 'MIN')
        else:
            obj = ('GE', sum(c for _, c in terms if c < 0), terms, 'MAX')
    return cons, obj


def pb_text(cons, obj):
    out = []
    blocks = ([obj] if obj else []) + [c + (None,) for c in cons]
    for t, goal, terms, kind in blocks:
        out.append('# PBType : %s\n' % t)
        if kind:
            out.append('# PBObj : %s\n' % kind)
        out.append('# PBGoal : %d\n# NumCoef : %d\n' % (goal, len(terms)))
        out.extend('v%d c%d\n' % (l, c) for l, c in terms)
    return ''.join(out)


def lit_true(a, lit):
    return a[abs(lit)] == (lit > 0)


def raw_sum(a, terms):
    return sum(c for l, c in terms if lit_true(a, l))


def holds(a, t, goal, terms):
    s = raw_sum(a, terms)
    return (t != 'GE' or s >= goal) and (t != 'SE' or s <= goal) and (t != 'E' or s == goal)


def normalised_value(a, terms):
    """The objective value as the solver reports it: negative coefficients
    moved to the opposite literal, repeated variables merged."""
    merged = {}
    for l, c in terms:
        if c < 0:
            c, l = -c, -l
        v = abs(l)
        if v not in merged:
            merged[v] = [l, c]
        else:
            L = merged[v]
            if L[0] == l:
                L[1] += c
            elif L[1] < c:
                L[0], L[1] = l, c - L[1]
            else:
                L[1] -= c
    return sum(c for l, c in merged.values() if lit_true(a, l))


def assignments(n):
    for bits in itertools.product((False, True), repeat=n):
        yield (None,) + bits


def parse_assignment(out, n):
    m = None
    for m in re.finditer(r'Variable Assignments Satisfying CNF Formula: \n([^\n]*)\n', out):
        pass
    if not m:
        return None
    a = [None] * (n + 1)
    for tok in m.group(1).split():
        v = int(tok)
        a[abs(v)] = v > 0
    return a


def verdict(out):
    if 'Conflict on var' in out or 'CONFLICT...' in out or 'UNS Instance' in out or 'Empty clause in the input' in out:
        return 'UNS'
    m = re.search(r'Result is     : (SAT|UNS|RES)', out)
    return m.group(1) if m else 'ERROR'


CNF_OPTIONS = [[], ['-D', '1'], ['-D', '1', '-S', '5'], ['-D', '1', '-b', '2', '-s'], ['-D', '1', '-b', '3', '-w'],
               ['-D', '1', '-b', '4', '-G', '3'], ['-D', '1', '-b', '5', '-z'], ['-B', '4'], ['-S', '3'],
               ['-D', '1', '-B', '3', '-S', '2', '-G', '4'], ['-D', '1', '-b', '1']]
OPT_OPTIONS = [[], ['-H'], ['-C'], ['-N'], ['-H', '-N'], ['-C', '-N'], ['-H', '-C'], ['-D', '1'], ['-D', '1', '-H'],
               ['-D', '1', '-C', '-S', '3'], ['-D', '1', '-N', '-H', '-B', '5']]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--minutes', type=float, default=60)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--draxen', default=os.path.join(ROOT, 'build', 'draxen'))
    ap.add_argument('--keep', default='soak-failures')
    a = ap.parse_args()
    rng = random.Random(a.seed)
    minisat = shutil.which('minisat')
    tmp = tempfile.mkdtemp(prefix='draxen-soak-')
    path = os.path.join(tmp, 'x.cnf')
    counts = {'cnf-brute': 0, 'cnf-minisat': 0, 'pb': 0, 'opt': 0}
    bad = 0
    end = time.time() + a.minutes * 60
    while time.time() < end:
        family = rng.choice(['cnf-brute', 'cnf-minisat' if minisat else 'cnf-brute', 'pb', 'opt', 'opt'])
        seed = rng.randrange(1 << 30)
        if family.startswith('cnf'):
            n = rng.randint(3, 14) if family == 'cnf-brute' else rng.randint(40, 120)
            cl = rand_cnf(rng, n, int(n * rng.uniform(3.6, 4.8)))
            cons, obj = [], None
            opts = ['-c'] + rng.choice(CNF_OPTIONS)
        else:
            n = rng.randint(3, 12)
            cl = rand_cnf(rng, n, rng.randint(0, 2 * n))
            cons, obj = rand_pb(rng, n, rng.randint(1, 4), family == 'opt')
            opts = rng.choice(CNF_OPTIONS[:8]) + (['-I'] + rng.choice(OPT_OPTIONS) if obj else [])
        with open(path, 'w') as f:
            f.write(cnf_text(n, cl))
        if not family.startswith('cnf'):
            with open(path + '.pb', 'w') as f:
                f.write(pb_text(cons, obj))
        cmd = [a.draxen, '-a', '-t', '60', '-e', str(seed % 100000 + 1)] + opts + ['-f', path]
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=300).stdout
        got = verdict(out)
        problem = None
        if family == 'cnf-minisat':
            r = subprocess.run([minisat, '-verb=0', path], capture_output=True, text=True)
            want = {10: 'SAT', 20: 'UNS'}.get(r.returncode)
        else:
            sols = [x for x in assignments(n) if all(any(lit_true(x, l) for l in c) for c in cl)
                    and all(holds(x, *c) for c in cons)]
            want = 'SAT' if sols else 'UNS'
            if obj and sols:
                vals = [normalised_value(x, obj[2]) for x in sols]
                best = min(vals) if obj[3] == 'MIN' else max(vals)
                m = re.search(r'Optimal Soln  : (-?\d+)', out)
                if not m or int(m.group(1)) != best:
                    problem = 'optimum %s, brute force %d' % (m.group(1) if m else None, best)
            elif obj and not sols and 'Optimal Soln' in out:
                problem = 'an optimum reported for an infeasible instance'
        if got == 'RES' or want is None:
            pass
        elif obj:
            if not sols and got == 'SAT':
                problem = problem or 'SAT on an infeasible instance'
        elif got != want:
            problem = 'verdict %s, expected %s' % (got, want)
        elif got == 'SAT':
            x = parse_assignment(out, n)
            if x is None or not all(any(lit_true(x, l) for l in c) for c in cl) or \
                    not all(holds(x, *c) for c in cons):
                problem = 'assignment does not satisfy the input'
        counts[family] += 1
        if problem:
            bad += 1
            os.makedirs(a.keep, exist_ok=True)
            dst = os.path.join(a.keep, 'fail-%d' % bad)
            os.makedirs(dst, exist_ok=True)
            shutil.copy(path, dst)
            if os.path.exists(path + '.pb') and not family.startswith('cnf'):
                shutil.copy(path + '.pb', dst)
            with open(os.path.join(dst, 'README'), 'w') as f:
                f.write(' '.join(cmd) + '\n' + problem + '\n')
            print('DISAGREEMENT:', problem, ' '.join(cmd), flush=True)
        if os.path.exists(path + '.pb'):
            os.remove(path + '.pb')
    shutil.rmtree(tmp, ignore_errors=True)
    total = sum(counts.values())
    print('ran %d instances (%s); %d disagreed' % (
        total, ', '.join('%s %d' % kv for kv in counts.items()), bad))
    sys.exit(1 if bad else 0)


if __name__ == '__main__':
    main()
