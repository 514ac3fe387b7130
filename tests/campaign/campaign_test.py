#!/usr/bin/env python3
"""draxen-campaign end to end: a small campaign over generated instances whose
answers are known by brute force, run by the local pool and by GNU parallel
(same answers, objectives and counters), resumed, summarised and plotted; and
runs that crash, run out of memory, answer wrongly or overrun, recorded as
such and never as solutions.

    campaign_test.py SOURCE_DIR DRAXEN_RUN DRAXEN_CHECK
"""
import itertools
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE, DRAXEN_RUN, DRAXEN_CHECK = sys.argv[1:4] if len(sys.argv) >= 4 else (None, None, None)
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
        local = {key(r): r for r in results(self.local())}
        path = os.path.join(self.tmp, 'parallel.jsonl')
        campaign('run', '--results', path, '--engine', 'parallel', '--jobs', '2', *self.common)
        other = {key(r): r for r in results(path)}
        self.assertEqual(sorted(other), sorted(local))
        for k, r in other.items():
            with self.subTest(run=k):
                for field in ('answer', 'verified', 'solved', 'objective', 'counters', 'commit', 'family'):
                    self.assertEqual(r[field], local[k][field], field)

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


if __name__ == '__main__':
    if not DRAXEN_RUN:
        print(__doc__)
        sys.exit(2)
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
