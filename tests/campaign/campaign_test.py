#!/usr/bin/env python3
"""draxen-campaign end to end: a small campaign over generated instances whose
answers are known by brute force, run by the local pool, by GNU parallel and
by a Slurm job array on the one-node cluster of tools/slurm-local (same
answers, objectives and counters), resumed, summarised and plotted; and runs
that crash, run out of memory, answer wrongly or overrun, or whose array task
dies, recorded as such or missing, never as solutions.

    campaign_test.py SOURCE_DIR DRAXEN_RUN DRAXEN_CHECK [TEST ...]

The Slurm tests (class SlurmEngine) skip with a message when Slurm or munge is
not installed or the cluster cannot start (slurmd needs root);
DRAXEN_REQUIRE_SLURM=1 turns that skip into a failure.
"""
import itertools
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE, DRAXEN_RUN, DRAXEN_CHECK = map(os.path.abspath, sys.argv[1:4]) if len(sys.argv) >= 4 else (None, None, None)
CAMPAIGN = os.path.join(SOURCE or '.', 'tools', 'draxen-campaign')
# A sanitized draxen-run reserves terabytes of address space: it runs without a memory limit.
SANITIZED = os.environ.get('DRAXEN_SANITIZED') == '1'
MEM = '0' if SANITIZED else '2048'


def has_matplotlib():
    try:
        return subprocess.run(['/usr/bin/python3', '-c', 'import matplotlib'], capture_output=True).returncode == 0
    except OSError:
        return False


def brute_cnf(n, clauses):
    return any(all(any((lit > 0) == bits[abs(lit) - 1] for lit in c) for c in clauses)
               for bits in itertools.product((False, True), repeat=n))


def instances(folder):
    """Tiny problems and their answers: {path: (answer, objective)}."""
    rng = random.Random(7)
    known = {}
    os.makedirs(os.path.join(folder, 'rand'))
    os.makedirs(os.path.join(folder, 'php'))
    os.makedirs(os.path.join(folder, 'opt'))
    for i in range(3):
        n = 10
        clauses = [[v * rng.choice((1, -1)) for v in rng.sample(range(1, n + 1), 3)] for _ in range(40 + 4 * i)]
        path = os.path.join(folder, 'rand', f'r{i}.cnf')
        with open(path, 'w') as f:
            f.write(f'p cnf {n} {len(clauses)}\n' + ''.join(' '.join(map(str, c)) + ' 0\n' for c in clauses))
        known[path] = ('SATISFIABLE' if brute_cnf(n, clauses) else 'UNSATISFIABLE', None)
    # pigeons p into p-1 holes; variable (i, j): pigeon i in hole j
    p = 4
    var = {(i, j): i * (p - 1) + j + 1 for i in range(p) for j in range(p - 1)}
    clauses = [[var[i, j] for j in range(p - 1)] for i in range(p)]
    clauses += [[-var[i, j], -var[k, j]] for j in range(p - 1) for i in range(p) for k in range(i + 1, p)]
    path = os.path.join(folder, 'php', 'php4.cnf')
    with open(path, 'w') as f:
        f.write(f'p cnf {len(var)} {len(clauses)}\n' + ''.join(' '.join(map(str, c)) + ' 0\n' for c in clauses))
    known[path] = ('UNSATISFIABLE', None)
    # minimise a weighted sum under "at least 3 of 6" and two exclusions
    n, cost = 6, [5, 3, 4, 2, 6, 1]
    best = min(sum(c for c, b in zip(cost, bits) if b) for bits in itertools.product((0, 1), repeat=n)
               if sum(bits) >= 3 and not (bits[3] and bits[5]) and not (bits[1] and bits[3]))
    path = os.path.join(folder, 'opt', 'o1.opb')
    with open(path, 'w') as f:
        f.write(f'* #variable= {n} #constraint= 3\n')
        f.write('min: ' + ' '.join(f'+{c} x{i + 1}' for i, c in enumerate(cost)) + ' ;\n')
        f.write(' '.join(f'+1 x{i + 1}' for i in range(n)) + ' >= 3 ;\n')
        f.write('-1 x4 -1 x6 >= -1 ;\n-1 x2 -1 x4 >= -1 ;\n')
    known[path] = ('OPTIMUM FOUND', best)
    return known


def campaign(*args, check=True):
    p = subprocess.run([sys.executable, CAMPAIGN] + list(args), capture_output=True, text=True)
    if check and p.returncode:
        raise AssertionError(f'draxen-campaign {" ".join(args)} failed:\n{p.stderr}')
    return p


def key(run):
    return (run['instance'], run['config'], run['seed'])


def results(path):
    with open(path) as f:
        return [json.loads(line) for line in f]


class Campaign(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='draxen-campaign-test.')
        cls.known = instances(cls.tmp)
        cls.manifest = os.path.join(cls.tmp, 'manifest.tsv')
        with open(cls.manifest, 'w') as f:
            f.write('path\tfamily\n')
            for p in sorted(cls.known):
                f.write(f'{os.path.relpath(p, cls.tmp)}\t{os.path.basename(os.path.dirname(p))}\n')
        cls.common = ['--manifest', cls.manifest, '--config', 'default', '--config', 'random=-- -b 2', '--seeds',
                      '1,2', '--cpu', '20', '--mem', MEM, '--draxen-run', DRAXEN_RUN, '--draxen-check',
                      DRAXEN_CHECK]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def local(self):
        """The local pool's results, run once (the first caller runs them)."""
        path = os.path.join(self.tmp, 'local.jsonl')
        if not os.path.exists(path):
            campaign('run', '--results', path, '--jobs', '2', *self.common)
        return path

    def test_answers_are_right_and_resume_skips_finished_runs(self):
        path = self.local()
        runs = results(path)
        self.assertEqual(len(runs), len(self.known) * 2 * 2)
        self.assertEqual(len(set(map(key, runs))), len(runs))
        head = subprocess.run(['git', '-C', SOURCE, 'rev-parse', 'HEAD'], capture_output=True, text=True).stdout.strip()
        for r in runs:
            answer, objective = self.known[r['instance']]
            with self.subTest(instance=r['instance'], config=r['config'], seed=r['seed']):
                self.assertEqual(r['answer'], answer)
                self.assertTrue(r['solved'])
                self.assertEqual(r['verified'], None if answer == 'UNSATISFIABLE' else True)
                self.assertEqual(r['objective'], objective)
                self.assertIn('decisions', r['counters'])
                self.assertIn('conflicts', r['counters'])
                self.assertGreater(r['memory_kb'], 0)
                self.assertTrue(r['commit'].startswith(head) if head else r['commit'] == 'unknown', r['commit'])
        # a second call has nothing to do; a cut file gets only its missing runs back
        again = campaign('run', '--results', path, *self.common)
        self.assertIn('0 runs to do', again.stderr)
        self.assertEqual(len(results(path)), len(runs))
        cut = os.path.join(self.tmp, 'cut.jsonl')
        with open(path) as f, open(cut, 'w') as out:
            lines = f.readlines()
            out.writelines(lines[:5] + [lines[5][:20]])  # the last line cut short, as by a kill
        resumed = campaign('run', '--results', cut, *self.common)
        self.assertIn(f'{len(runs) - 5} runs to do, 5 already', resumed.stderr)
        self.assertRegex(resumed.stderr, rf'{len(runs)}/{len(runs)} runs, {len(runs)} solved, 0 failures')
        with open(cut) as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), len(runs) + 1)  # the cut line stays apart, and is skipped
        self.assertEqual(sorted(key(json.loads(line)) for line in lines[:5] + lines[6:]), sorted(map(key, runs)))

    @unittest.skipUnless(shutil.which('parallel'), 'GNU parallel not installed (tools/setup-deps.sh installs it)')
    def test_parallel_engine_agrees_with_the_local_pool(self):
        path = os.path.join(self.tmp, 'parallel.jsonl')
        campaign('run', '--results', path, '--engine', 'parallel', '--jobs', '2', *self.common)
        fields_agree(self, results(path), results(self.local()))

    def test_peers_run_as_configurations(self):
        cnf = sorted(p for p in self.known if p.endswith('.cnf'))
        opb = sorted(p for p in self.known if p.endswith('.opb'))
        fake = os.path.join(self.tmp, 'fake-peer')
        with open(fake, 'w') as f:  # answers in three peers' manners, and a wrong one
            f.write(f'''#!{sys.executable}
import sys
manner, path, model = sys.argv[1:4]
if manner == 'late-s':  # v lines first, as clasp prints them; x1 true satisfies the unit clause
    print('v 1 0'); print('s SATISFIABLE')
elif manner == 'model-file':  # a bare answer, the model apart, as minisat gives them
    print('SATISFIABLE'); open(model, 'w').write('SAT\\n1 0\\n')
elif manner == 'wrong':
    print('s SATISFIABLE'); print('v -1 0')
elif manner == 'no-answer':
    print('c nothing to say')
''')
        os.chmod(fake, 0o755)
        unit = os.path.join(self.tmp, 'unit.cnf')
        with open(unit, 'w') as f:
            f.write('p cnf 1 1\n1 0\n')
        # (configuration, instances, expected answer of each instance: None for the known one)
        rows = [('peer:minisat', cnf, None), ('peer:cadical', cnf, None), ('peer:clasp', cnf + opb, None),
                ('peer:minisat+', opb, None)]
        rows += [(f'peer:{manner}={fake} {manner} {{input}} {{model}}', [unit], answer)
                 for manner, answer in (('late-s', 'SATISFIABLE'), ('model-file', 'SATISFIABLE'),
                                        ('wrong', 'wrong'), ('no-answer', 'error'))]
        for config, paths, expected in rows:
            name = config.split('=')[0][5:]
            with self.subTest(config=name):
                if '=' not in config and not shutil.which(name):
                    print(f'\n{name} not installed: not tried', file=sys.stderr)
                    continue
                path = os.path.join(self.tmp, f'peer-{name}.jsonl')
                campaign('run', '--results', path, *paths, '--config', config, '--cpu', '20', '--mem', MEM,
                         '--draxen-run', DRAXEN_RUN, '--draxen-check', DRAXEN_CHECK)
                runs = results(path)
                self.assertEqual(sorted(r['instance'] for r in runs), sorted(paths))
                for r in runs:
                    self.assertEqual(r['config'], name)
                    if expected is None:
                        self.assertEqual((r['answer'], r['objective']), self.known[r['instance']])
                        self.assertTrue(r['solved'])
                    else:
                        self.assertEqual(r['answer'], expected)
                        self.assertEqual(r['solved'], expected == 'SATISFIABLE')
                        self.assertEqual(r['verified'], {'SATISFIABLE': True, 'wrong': False}.get(expected))

    def test_peak_memory_is_the_runs_own(self):
        # the wrapper (Python, some 10 MB) must not count: a child inherits its parent's peak
        unit = os.path.join(self.tmp, 'unit.cnf')
        with open(unit, 'w') as f:
            f.write('p cnf 1 1\n1 0\n')
        hog = os.path.join(self.tmp, 'hog')
        with open(hog, 'w') as f:  # 200 MB touched
            f.write(f'#!{sys.executable}\nx = bytearray(200 << 20)\nprint("s UNKNOWN")\n')
        os.chmod(hog, 0o755)
        # (command template, least and most KB)
        rows = [(f'{shutil.which("true")} {{input}}', 1, 4000), (f'{hog} {{input}}', 200 << 10, (200 << 10) + 40000)]
        for command, least, most in rows:
            with self.subTest(command=command):
                path = os.path.join(self.tmp, f'memory-{os.path.basename(command.split()[0])}.jsonl')
                campaign('run', '--results', path, unit, '--config', f'peer:m={command}', '--cpu', '20', '--mem', '0',
                         '--draxen-run', DRAXEN_RUN, '--draxen-check', DRAXEN_CHECK)
                (r,) = results(path)
                self.assertTrue(least <= r['memory_kb'] <= most, r['memory_kb'])

    def test_slurm_engine_collects_what_an_earlier_job_left(self):
        # a runner stopped while its job ran on: the task files hold runs that the results file lacks
        lines = open(self.local()).read().splitlines()
        path = os.path.join(self.tmp, 'leftover.jsonl')
        job = os.path.join(path + '.slurm', 'job.earlier')
        os.makedirs(job)
        with open(path, 'w') as f:
            f.write('\n'.join(lines[:4]) + '\n')
        with open(os.path.join(job, 'task-0.jsonl'), 'w') as f:  # one line twice, the last cut short
            f.write('\n'.join(lines[2:] + [lines[5], lines[6][:30]]) + '\n')
        p = campaign('run', '--results', path, '--engine', 'slurm', *self.common)
        self.assertIn('0 runs to do, 4 already', p.stderr)
        self.assertIn(f'{len(lines) - 4} runs collected from an earlier Slurm job', p.stderr)
        self.assertEqual(sorted(map(key, results(path))), sorted(key(json.loads(line)) for line in lines))

    @unittest.skipUnless(has_matplotlib(),
                         "Debian's python3-matplotlib not installed (tools/setup-deps.sh installs it)")
    def test_summary_and_cactus_plot(self):
        prefix = os.path.join(self.tmp, 'cactus')
        out = campaign('summary', self.local(), '--plot', prefix).stdout
        self.assertRegex(out, r'default\s+10\s+10\s')
        self.assertRegex(out, r'random\s+10\s+10\s')
        self.assertRegex(out, r'php\s+2 \(2\)\s+2 \(2\)')
        self.assertRegex(out, r'rand\s+6 \(6\)\s+6 \(6\)')
        with open(prefix + '.png', 'rb') as f:
            self.assertEqual(f.read(8), b'\x89PNG\r\n\x1a\n')
        import xml.etree.ElementTree as ET
        root = ET.parse(prefix + '.svg').getroot()
        self.assertEqual(root.tag, '{http://www.w3.org/2000/svg}svg')
        texts = {t.text for t in root.iter('{http://www.w3.org/2000/svg}text')}
        self.assertTrue({'default', 'random', 'runs solved'} <= texts, texts)


def fields_agree(test, runs, reference):
    """runs and reference (lists of records) hold the same runs with the same
    outcomes: times and memory aside, every field that the solver decides."""
    mine, theirs = {key(r): r for r in runs}, {key(r): r for r in reference}
    test.assertEqual(len(mine), len(runs))
    test.assertEqual(sorted(mine), sorted(theirs))
    for k, r in mine.items():
        with test.subTest(run=k):
            for field in ('answer', 'verified', 'solved', 'objective', 'counters', 'commit', 'family', 'exit'):
                test.assertEqual(r[field], theirs[k][field], field)


def slurm_missing():
    """Why no one-node cluster can run here, or None."""
    for tool in ('sbatch', 'scancel', 'sinfo', 'slurmctld', 'slurmd', 'munged'):
        if not (shutil.which(tool) or os.access('/usr/sbin/' + tool, os.X_OK)):
            return f'{tool} not installed (tools/setup-deps.sh installs slurm-wlm and munge)'
    return None


class SlurmEngine(unittest.TestCase):
    """The Slurm engine on a real one-node cluster: its results equal the
    local pool's, with several runs per array task or one; a task that dies
    leaves its runs missing, reported, and run again by the next call."""

    @classmethod
    def setUpClass(cls):
        def skip(why):
            if os.environ.get('DRAXEN_REQUIRE_SLURM') == '1':
                raise AssertionError('DRAXEN_REQUIRE_SLURM=1, but ' + why)
            print(f'\nSlurm engine not tried: {why}', file=sys.stderr)
            raise unittest.SkipTest(why)
        why = slurm_missing()
        if why:
            skip(why)
        cls.tmp = tempfile.mkdtemp(prefix='draxen-slurm.', dir='/tmp')  # short: munge's socket lives there
        cls.cluster = os.path.join(cls.tmp, 'cluster')
        start = subprocess.run([os.path.join(SOURCE, 'tools', 'slurm-local'), 'start', cls.cluster],
                               capture_output=True, text=True)
        if start.returncode:
            shutil.rmtree(cls.tmp, ignore_errors=True)
            skip('the one-node cluster did not start:\n' + start.stderr)
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cls.addClassCleanup(subprocess.run, [os.path.join(SOURCE, 'tools', 'slurm-local'), 'stop', cls.cluster])
        cls.env = dict(os.environ, SLURM_CONF=os.path.join(cls.cluster, 'slurm.conf'))
        cls.known = instances(os.path.join(cls.tmp, 'inst'))
        cls.common = ['--config', 'default', '--config', 'random=-- -b 2', '--seeds', '1,2', '--cpu', '20', '--mem',
                      MEM, '--draxen-run', DRAXEN_RUN, '--draxen-check', DRAXEN_CHECK]

    def campaign(self, *args, check=True):
        p = subprocess.run([sys.executable, CAMPAIGN] + list(args), capture_output=True, text=True, env=self.env)
        if check and p.returncode:
            raise AssertionError(f'draxen-campaign {" ".join(args)} failed:\n{p.stderr}')
        return p

    def test_array_results_equal_the_local_pools(self):
        every = sorted(self.known)
        # (what runs, --max-array, the array it makes)
        cases = [
            ('all five instances, two configurations, two seeds', every, self.common, '2', '2 array tasks of at most 10'),
            ('one seed, one configuration: a run per task', every,
             ['--seeds', '3', '--cpu', '20', '--mem', MEM, '--draxen-run', DRAXEN_RUN, '--draxen-check', DRAXEN_CHECK],
             '1000', '5 array tasks of at most 1 runs'),
        ]
        for number, (what, paths, options, max_array, shape) in enumerate(cases):
            with self.subTest(what):
                local = os.path.join(self.tmp, f'local{number}.jsonl')
                slurm = os.path.join(self.tmp, f'slurm{number}.jsonl')
                self.campaign('run', '--results', local, '--jobs', '2', *paths, *options)
                p = self.campaign('run', '--results', slurm, '--engine', 'slurm', '--max-array', max_array, *paths,
                                  *options)
                self.assertIn(shape, p.stderr)
                runs = results(slurm)
                fields_agree(self, runs, results(local))
                for r in runs:
                    self.assertEqual((r['answer'], r['objective']), self.known[r['instance']])
                    self.assertTrue(r['solved'])
                self.assertFalse(os.path.exists(slurm + '.slurm'), 'the job folder stays after a complete job')
                again = self.campaign('run', '--results', slurm, '--engine', 'slurm', *paths, *options)
                self.assertIn('0 runs to do', again.stderr)

    def test_a_dead_task_leaves_its_runs_missing(self):
        folder = os.path.join(self.tmp, 'dead')
        os.makedirs(folder)
        paths = []
        for name in ('a', 'die', 'b', 'c'):
            paths.append(os.path.join(folder, name + '.cnf'))
            with open(paths[-1], 'w') as f:
                f.write('p cnf 1 1\n1 0\n')
        marker = os.path.join(folder, 'kill-the-task')
        open(marker, 'w').close()
        fake = os.path.join(folder, 'fake-run')
        with open(fake, 'w') as f:  # on die.cnf, while the marker exists, cancels its own array task
            f.write(f'''#!{sys.executable}
import os, subprocess, sys, time
if sys.argv[-3].endswith('die.cnf') and os.path.exists({marker!r}):
    subprocess.run(['scancel', os.environ['SLURM_ARRAY_JOB_ID'] + '_' + os.environ['SLURM_ARRAY_TASK_ID']])
    time.sleep(30)
print('s SATISFIABLE'); print('v 1 0'); sys.exit(10)
''')
        os.chmod(fake, 0o755)
        results_file = os.path.join(folder, 'r.jsonl')
        run = ['run', '--results', results_file, '--engine', 'slurm', '--max-array', '2', '--cpu', '5', '--mem', '0',
               '--draxen-run', fake, '--draxen-check', DRAXEN_CHECK] + paths
        p = self.campaign(*run, check=False)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn('2 runs missing', p.stderr)
        # runs are dealt out in turn: a and b to task 0, die and c to task 1, which dies on its first
        self.assertEqual(sorted(os.path.basename(r['instance']) for r in results(results_file)), ['a.cnf', 'b.cnf'])
        self.assertTrue(all(r['solved'] for r in results(results_file)))
        self.assertRegex(p.stderr, r'die\.cnf default seed 1')
        os.remove(marker)
        p = self.campaign(*run)
        self.assertIn('2 runs to do, 2 already', p.stderr)
        self.assertEqual(sorted(os.path.basename(r['instance']) for r in results(results_file)),
                         ['a.cnf', 'b.cnf', 'c.cnf', 'die.cnf'])


FAKES = {
    # an answer printed, then a crash: a crash, not a solution
    'crash': 'print("s SATISFIABLE"); print("v 1 0", flush=True); os.kill(os.getpid(), signal.SIGSEGV)',
    # the memory limit reached
    'memout': 'print("s SATISFIABLE", flush=True); x = bytearray(1 << 31)',
    # an assignment that falsifies the clause
    'wrong': 'print("s SATISFIABLE"); print("v -1 0"); sys.exit(10)',
    # past the CPU limit
    'timeout': 'print("s SATISFIABLE", flush=True)\nwhile True: pass',
    # an s line whose exit status disagrees
    'error': 'print("s UNSATISFIABLE"); sys.exit(10)',
}


class FailedRuns(unittest.TestCase):
    def test_failures_are_recorded_as_such(self):
        tmp = tempfile.mkdtemp(prefix='draxen-campaign-test.')
        try:
            inst = os.path.join(tmp, 'unit.cnf')
            with open(inst, 'w') as f:
                f.write('p cnf 1 1\n1 0\n')
            for name, body in FAKES.items():
                fake = os.path.join(tmp, name)
                with open(fake, 'w') as f:
                    f.write(f'#!{sys.executable}\nimport os, signal, sys\n{body}\n')
                os.chmod(fake, 0o755)
                path = os.path.join(tmp, name + '.jsonl')
                campaign('run', '--results', path, inst, '--cpu', '1', '--mem', '300', '--draxen-run', fake,
                         '--draxen-check', DRAXEN_CHECK)
                with self.subTest(run=name):
                    (r,) = results(path)
                    self.assertEqual(r['answer'], name)
                    self.assertFalse(r['solved'])
                    summary = campaign('summary', path).stdout
                    self.assertRegex(summary, r'default\s+1\s+0\s+2\.00\s')
            if SANITIZED:
                print('\nsanitized build: the real front end under a memory limit is not tried', file=sys.stderr)
                return
            # the real front end, whose allocation fails under a tight memory limit
            big = os.path.join(tmp, 'big.cnf')
            rng = random.Random(3)
            with open(big, 'w') as f:
                f.write('p cnf 50000 250000\n')
                f.writelines(' '.join(str(rng.choice((1, -1)) * rng.randint(1, 50000)) for _ in range(3)) + ' 0\n'
                             for _ in range(250000))
            path = os.path.join(tmp, 'real.jsonl')
            campaign('run', '--results', path, big, '--cpu', '20', '--mem', '30', '--draxen-run', DRAXEN_RUN,
                     '--draxen-check', DRAXEN_CHECK)
            (r,) = results(path)
            self.assertEqual((r['answer'], r['solved'], r['counters']), ('memout', False, {}), r)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


def write_fake(path, body):
    """An executable Python script of body, standing in for draxen-run."""
    with open(path, 'w') as f:
        f.write(f'#!{sys.executable}\nimport os, signal, sys, time\n{body}\n')
    os.chmod(path, 0o755)


def marked_processes(mark):
    """The pids of the processes whose environment holds mark."""
    pids = []
    for name in os.listdir('/proc'):
        if name.isdigit() and int(name) != os.getpid():
            try:
                with open(f'/proc/{name}/environ', 'rb') as f:
                    if mark.encode() in f.read():
                        pids.append(int(name))
            except OSError:
                pass
    return pids


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


# A front end and the worker it starts, each spinning on the CPU and writing
# its CPU time (at exit, or every few hundredths of a second) to FOLDER/NAME.cpu;
# the worker ignores SIGTERM, as a stuck worker would.
SPIN = '''
folder = os.path.dirname(os.path.abspath(__file__))
name = 'worker' if os.fork() == 0 else 'front'
if name == 'worker':
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
last = 0
while True:
    t = time.process_time()
    if t - last > 0.02:
        with open(os.path.join(folder, name + '.tmp'), 'w') as f:
            f.write(str(t))
        os.replace(os.path.join(folder, name + '.tmp'), os.path.join(folder, name + '.cpu'))
        last = t
'''
# A front end that waits, as for a worker that never answers; asked to end, it answers s UNKNOWN.
SLEEP = '''
signal.signal(signal.SIGTERM, lambda *a: (print('s UNKNOWN', flush=True), os._exit(0)))
while True:
    time.sleep(1)
'''


class Limits(unittest.TestCase):
    """The CPU limit covers every process of a run and the run is charged what
    they all used; the wall-clock bound, apart and larger, stops runs that
    wait; Ctrl-C stops every run at once and the next call resumes; a run
    lost on the way is reported, never passed over with status 0."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='draxen-campaign-test.')
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.unit = os.path.join(self.tmp, 'unit.cnf')
        with open(self.unit, 'w') as f:
            f.write('p cnf 1 1\n1 0\n')

    def test_cpu_and_wall_clock_limits(self):
        # (what, fake, --cpu, --wall, why it stops, least and most CPU charged, least and most wall seconds)
        cases = [('two spinning processes', SPIN, 2, 60, 'cpu', 2.0, 2.0 + 1.0 + 0.4, 0, 60),
                 ('a run that waits', SLEEP, 5, 2, 'wall', 0.0, 0.5, 2.0, 2.0 + 5.0 + 1.0)]
        for what, body, cpu, wall, why, least, most, wall_least, wall_most in cases:
            with self.subTest(what):
                for name in ('front', 'worker'):
                    if os.path.exists(os.path.join(self.tmp, name + '.cpu')):
                        os.remove(os.path.join(self.tmp, name + '.cpu'))
                fake = os.path.join(self.tmp, 'fake-' + why)
                write_fake(fake, body)
                path = os.path.join(self.tmp, why + '.jsonl')
                campaign('run', '--results', path, self.unit, '--cpu', str(cpu), '--wall', str(wall), '--mem', '0',
                         '--draxen-run', fake, '--draxen-check', DRAXEN_CHECK)
                (r,) = results(path)
                self.assertEqual((r['answer'], r['stopped'], r['solved']), ('timeout', why, False), r)
                self.assertEqual((r['cpu_limit'], r['wall_limit']), (cpu, wall))
                self.assertTrue(least <= r['time'] <= most, r)
                self.assertTrue(wall_least <= r['wall'] <= wall_most, r)
                used = []
                for name in ('front', 'worker'):
                    if os.path.exists(os.path.join(self.tmp, name + '.cpu')):
                        with open(os.path.join(self.tmp, name + '.cpu')) as f:
                            used.append(float(f.read()))
                # charged at least what the front end and its worker said they used
                self.assertGreaterEqual(r['time'] + 0.02, sum(used), (r, used))
                if why == 'cpu':
                    self.assertEqual(len(used), 2)

    def test_the_real_front_end_is_stopped_at_its_cpu_limit(self):
        # pigeons into one hole fewer: far more than a CPU second of search
        p = 11
        var = {(i, j): i * (p - 1) + j + 1 for i in range(p) for j in range(p - 1)}
        clauses = [[var[i, j] for j in range(p - 1)] for i in range(p)]
        clauses += [[-var[i, j], -var[k, j]] for j in range(p - 1) for i in range(p) for k in range(i + 1, p)]
        php = os.path.join(self.tmp, 'php11.cnf')
        with open(php, 'w') as f:
            f.write(f'p cnf {len(var)} {len(clauses)}\n' + ''.join(' '.join(map(str, c)) + ' 0\n' for c in clauses))
        path = os.path.join(self.tmp, 'php.jsonl')
        campaign('run', '--results', path, php, '--cpu', '1', '--mem', MEM, '--draxen-run', DRAXEN_RUN,
                 '--draxen-check', DRAXEN_CHECK)
        (r,) = results(path)
        # the worker's CPU is charged, though the front end that started it spent almost none
        self.assertEqual((r['answer'], r['stopped']), ('timeout', 'cpu'), r)
        self.assertTrue(1.0 <= r['time'] <= 2.4, r)

    def interrupt(self, engine, how):
        """A campaign of three runs that wait, two at a time, stopped as
        `how` says, then called again once they no longer wait; returns the
        status and standard error of the first call, the processes that
        outlived it by two seconds, the second call and the results file."""
        mark = 'DRAXEN_CAMPAIGN_TEST_' + ''.join(c if c.isalnum() else '_' for c in f'{os.getpid()}_{engine}_{how}')
        folder = os.path.join(self.tmp, f'{engine} {how}')
        os.makedirs(folder)
        paths = []
        for name in ('a', 'b', 'c'):
            paths.append(os.path.join(folder, name + '.cnf'))
            shutil.copy(self.unit, paths[-1])
        hold = os.path.join(folder, 'hold')
        open(hold, 'w').close()
        fake = os.path.join(folder, 'fake-run')
        write_fake(fake, f'''
open(os.path.join({folder!r}, 'started.%d' % os.getpid()), 'w').close()
while os.path.exists({hold!r}):
    time.sleep(0.1)
print('s SATISFIABLE'); print('v 1 0'); sys.exit(10)''')
        results_file = os.path.join(folder, 'r.jsonl')
        run = ['run', '--results', results_file, '--engine', engine, '--jobs', '2', '--cpu', '20', '--mem', '0',
               '--draxen-run', fake, '--draxen-check', DRAXEN_CHECK] + paths
        p = subprocess.Popen([sys.executable, CAMPAIGN] + run, stderr=subprocess.PIPE, text=True,
                             env=dict(os.environ, **{mark: '1'}), start_new_session=True)
        def started():
            return len([n for n in os.listdir(folder) if n.startswith('started.')]) == 2
        self.assertTrue(wait_for(started, 60), 'the runs did not start')
        if how == 'ctrl-c':  # as a terminal sends it: to the whole foreground group
            os.killpg(p.pid, signal.SIGINT)
        else:
            p.send_signal(signal.SIGTERM)
        try:
            err = p.communicate(timeout=30)[1]
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            raise
        left = [] if wait_for(lambda: not marked_processes(mark), 2) else marked_processes(mark)
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        # the next call runs all three again
        os.remove(hold)
        again = campaign(*run)
        return p.returncode, err, left, again, results(results_file)

    def test_an_interrupted_campaign_stops_every_run_and_resumes(self):
        cases = [('local', 'ctrl-c'), ('local', 'SIGTERM to the runner')]
        if shutil.which('parallel'):
            cases.append(('parallel', 'ctrl-c'))
        else:
            print('\nGNU parallel not installed: its Ctrl-C not tried', file=sys.stderr)
        for engine, how in cases:
            with self.subTest(engine=engine, how=how):
                status, err, left, again, runs = self.interrupt(engine, how)
                self.assertEqual(status, 130, err)
                self.assertIn('interrupted: every run stopped; 0 of 3 runs are in', err)
                self.assertNotIn('Traceback', err)
                self.assertEqual(left, [], 'processes left behind')
                self.assertIn('3 runs to do, 0 already', again.stderr)
                self.assertEqual(len(runs), 3)
                self.assertTrue(all(r['solved'] for r in runs), runs)

    def test_missing_runs_make_the_status_nonzero(self):
        # a run that kills the wrapper above it leaves no record
        fake = os.path.join(self.tmp, 'fake-run')
        write_fake(fake, '''
pid = os.getppid()
while pid > 1:
    with open('/proc/%d/cmdline' % pid, 'rb') as f:
        words = f.read().split(b'\\0')
    if any(w.endswith(b'draxen-campaign') for w in words) and b'one' in words:
        os.kill(pid, signal.SIGKILL)
        break
    with open('/proc/%d/stat' % pid) as f:
        pid = int(f.read().rsplit(')', 1)[1].split()[1])
time.sleep(1)''')
        engines = ['local'] + (['parallel'] if shutil.which('parallel') else [])
        for engine in engines:
            with self.subTest(engine=engine):
                path = os.path.join(self.tmp, engine + '.jsonl')
                p = campaign('run', '--results', path, '--engine', engine, self.unit, '--cpu', '5', '--mem', '0',
                             '--draxen-run', fake, '--draxen-check', DRAXEN_CHECK, check=False)
                self.assertEqual(p.returncode, 1, p.stderr)
                self.assertIn('1 runs missing', p.stderr)
                self.assertIn(f'{self.unit} default seed 1', p.stderr)
                self.assertFalse(os.path.exists(path) and results(path))

    @unittest.skipUnless(shutil.which('parallel'), 'GNU parallel not installed (tools/setup-deps.sh installs it)')
    def test_parallel_engine_from_a_folder_with_blanks_and_a_semicolon(self):
        tools = os.path.join(self.tmp, 'odd dir;touch X', 'tools')
        os.makedirs(tools)
        shutil.copy(CAMPAIGN, tools)
        path = os.path.join(self.tmp, 'r.jsonl')
        p = subprocess.run([sys.executable, os.path.join(tools, 'draxen-campaign'), 'run', '--results', path,
                            '--engine', 'parallel', self.unit, '--cpu', '20', '--mem', MEM, '--draxen-run', DRAXEN_RUN,
                            '--draxen-check', DRAXEN_CHECK], capture_output=True, text=True, cwd=self.tmp)
        self.assertEqual(p.returncode, 0, p.stderr)
        (r,) = results(path)
        self.assertTrue(r['solved'], r)
        self.assertFalse(os.path.exists(os.path.join(self.tmp, 'X')), 'the shell ran a command from the path')


class Paths(unittest.TestCase):
    def test_one_file_named_many_ways_runs_once(self):
        tmp = tempfile.mkdtemp(prefix='draxen-campaign-test.')
        self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
        os.makedirs(os.path.join(tmp, 'inst'))
        os.makedirs(os.path.join(tmp, 'sub'))
        inst = os.path.join(tmp, 'inst', 'a b.cnf')
        with open(inst, 'w') as f:
            f.write('p cnf 1 1\n1 0\n')
        os.symlink(inst, os.path.join(tmp, 'inst', 'link.cnf'))
        manifests = {'m1.tsv': ['inst/a b.cnf', './inst/../inst/a b.cnf'],
                     'sub/m2.tsv': ['../inst/a b.cnf', './../inst/a b.cnf'],
                     'sub/m3.tsv': [inst]}
        for name, rows in manifests.items():
            with open(os.path.join(tmp, name), 'w') as f:
                f.write('path\tfamily\n' + ''.join(f'{row}\tf\n' for row in rows))
        path = os.path.join(tmp, 'r.jsonl')
        # a record of an older runner, whose instance path was not normalised: the run is done
        with open(path, 'w') as f:
            f.write(json.dumps({'instance': os.path.join(tmp, 'sub', '..', 'inst', 'a b.cnf'), 'config': 'x',
                                'seed': 1, 'solved': True, 'answer': 'SATISFIABLE'}) + '\n')
        common = ['--cpu', '20', '--mem', MEM, '--draxen-run', DRAXEN_RUN, '--draxen-check', DRAXEN_CHECK]
        args = ['run', '--results', path, 'sub/../inst/a b.cnf', 'inst/link.cnf', '--config', 'default',
                '--config', 'x=']
        for name in manifests:
            args += ['--manifest', name]
        p = subprocess.run([sys.executable, CAMPAIGN] + args + common, capture_output=True, text=True, cwd=tmp)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn('1 runs to do, 1 already', p.stderr)
        self.assertIn(f"sub/m2.tsv:2: the path ../inst/a b.cnf climbs out of the manifest's folder (so do 1 more rows)",
                      p.stderr)
        self.assertIn(f'sub/m3.tsv:2: the path {inst} is absolute', p.stderr)
        self.assertNotIn('m1.tsv', p.stderr)
        self.assertIn(f'{os.path.join(tmp, "inst", "link.cnf")} is the same file as {inst}: it runs once', p.stderr)
        self.assertEqual([(r['instance'], r['config']) for r in results(path)][1:], [(inst, 'default')])


class SlurmLocal(unittest.TestCase):
    def test_stop_signals_only_its_own_daemons(self):
        tmp = tempfile.mkdtemp(prefix='draxen-slurm-local-test.')
        self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
        stranger = subprocess.Popen(['sleep', '60'])
        self.addCleanup(stranger.wait)
        self.addCleanup(stranger.kill)
        for daemon in ('munged', 'slurmctld', 'slurmd'):  # pid files left behind, their pid reused
            with open(os.path.join(tmp, daemon + '.pid'), 'w') as f:
                f.write(f'{stranger.pid}\n')
        open(os.path.join(tmp, 'slurm.conf'), 'w').close()
        p = subprocess.run([os.path.join(SOURCE, 'tools', 'slurm-local'), 'stop', tmp], capture_output=True,
                           text=True, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIsNone(stranger.poll(), 'slurm-local stop signalled a process that is not its daemon')
        self.assertIn(f'slurmd.pid: process {stranger.pid} is not the slurmd of {tmp}', p.stderr)
        self.assertFalse(os.path.exists(os.path.join(tmp, 'slurmd.pid')))


class Summary(unittest.TestCase):
    def test_a_reader_that_goes_ends_the_summary_quietly(self):
        tmp = tempfile.mkdtemp(prefix='draxen-campaign-test.')
        self.addCleanup(shutil.rmtree, tmp, ignore_errors=True)
        path = os.path.join(tmp, 'r.jsonl')
        with open(path, 'w') as f:
            for c in range(50):
                f.write(json.dumps({'instance': '/x.cnf', 'family': 'f', 'config': f'c{c}', 'seed': 1,
                                    'answer': 'UNKNOWN', 'solved': False, 'time': 1, 'cpu_limit': 1}) + '\n')
        p = subprocess.Popen([sys.executable, CAMPAIGN, 'summary', path], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        p.stdout.close()  # as head does once it has its lines
        with p.stderr:
            err = p.stderr.read()
        self.assertEqual(p.wait(), 141)
        self.assertEqual(err, '')


if __name__ == '__main__':
    if not DRAXEN_RUN:
        print(__doc__)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
