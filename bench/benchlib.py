"""What the benchmark scripts share (bench/run, bench/scaling, bench/icount):
paths, commands, the optimised build, timed runs and the instance
generators."""
import os
import resource
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BENCH = os.path.normpath(os.path.join(ROOT, '..', 'shared', 'bench'))

sys.path.insert(0, os.path.join(ROOT, 'tools'))
from masktimes import mask as mask_times  # noqa: E402  (re-exported for the scripts)


def sh(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def build_draxen(out, src=ROOT, jobs=None, quiet=False, targets=('draxen',)):
    """Configures an optimised build of the source tree src in the folder out
    (tests off) and builds the draxen binary (and the other targets named);
    returns the path of draxen.  Plain
    configure arguments, no preset, so that the snapshot of an older commit
    builds the same way as the working tree."""
    sh(['cmake', '-S', src, '-B', out, '-G', 'Ninja',
        '-DCMAKE_BUILD_TYPE=Release', '-DDRAXEN_TESTS=OFF'], stdout=subprocess.DEVNULL)
    sh(['cmake', '--build', out, '--target'] + list(targets) + (['--parallel', str(jobs)] if jobs else []),
       stdout=subprocess.DEVNULL if quiet else None)
    return os.path.join(out, 'draxen')


def timed_run(cmd, cpu_limit, wall_timeout):
    """CPU seconds (user + system), peak resident KB, standard output and exit
    status of one run under /usr/bin/time.  cpu_limit is the (soft, hard)
    RLIMIT_CPU of the run; past wall_timeout seconds it is killed, /usr/bin/time
    and the solver together (they run in a process group of their own: killing
    /usr/bin/time alone would leave the solver running, holding the output pipe
    open until its CPU limit).  The CPU time is NaN when /usr/bin/time wrote
    nothing."""
    fd, tfile = tempfile.mkstemp(prefix='draxen-bench-time.')
    os.close(fd)

    def limits():
        resource.setrlimit(resource.RLIMIT_CPU, cpu_limit)
    p = subprocess.Popen(['/usr/bin/time', '-f', '%U %S %M', '-o', tfile] + cmd,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, preexec_fn=limits, text=True,
                         start_new_session=True)
    try:
        out = p.communicate(timeout=wall_timeout)[0]
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out = p.communicate()[0]
    cpu, mem = float('nan'), 0
    try:
        with open(tfile) as f:
            last = f.read().strip().splitlines()[-1].split()
            cpu, mem = float(last[0]) + float(last[1]), int(last[2])
    except (OSError, IndexError, ValueError):
        pass
    finally:
        os.remove(tfile)
    return cpu, mem, out or '', p.returncode


# The lines by which draxen refutes a problem instead of printing a report
# (the same list as draxen-check's, tools/check/CheckReaders.h).
REFUTATIONS = ('Conflict on var.. ', 'CONFLICT... by Initial Unit Lits..', 'UNS Instance. PB infeasible..',
               'Empty clause in the input.. UNS instance .. exit')


def refuted(out):
    """Whether draxen's output refutes the problem before any report."""
    return any(text in out for text in REFUTATIONS)


# ------------------------------------------------------------ generated instances
def cnf_line(clause):
    return ' '.join(map(str, clause)) + ' 0\n'


def write_cnf(path, n, clauses, count=None):
    """Writes a DIMACS file of n variables.  clauses may be any iterable when
    count gives their number.  The text goes to path.part first and is renamed
    at the end, so an interrupted run leaves no half-written instance that a
    later run would take as made."""
    if count is None:
        clauses = list(clauses)
        count = len(clauses)
    tmp = path + '.part'
    with open(tmp, 'w') as f:
        f.write('p cnf %d %d\n' % (n, count))
        f.writelines(cnf_line(c) for c in clauses)
    os.replace(tmp, path)


def random_3sat(rng, n, m):
    """m clauses of three distinct variables of 1..n with random signs, drawn
    from rng (the draws of bench/run's and bench/icount's instances)."""
    for _ in range(m):
        vs = rng.sample(range(1, n + 1), 3)
        yield [v if rng.random() < 0.5 else -v for v in vs]
