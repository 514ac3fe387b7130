#!/usr/bin/env python3
"""Checks that two Draxen binaries print the same thing.

    tools/same-output.py OLD NEW [--per-family N] [--limit SEC] [--families a,b]

Runs both binaries over the quick families of ../shared/bench (every family
whose name does not end in -hard; at most N instances each, default 6) under
several option sets (the fast core's among them), masks the CPU times and
compares the complete standard output and exit status, and for some runs
the records written to --report-fd (but for the progress records, whose
number depends on speed).  A run that hits the time limit in either binary is
skipped (where a time-out falls depends on speed, not on the code).  For
checking that an optimisation changed nothing but speed.  Exit status 1 when
any output differs.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import threading

from masktimes import mask

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.normpath(os.path.join(ROOT, '..', 'shared', 'bench'))

CNF_OPTIONS = ['-c -D 1 -S 200 -e 1', '-c -e 3', '-c -D 1 -b 2 -s -B 7 -G 30 -e 9',
               '-c -D 1 -w -b 3 -S 20 -e 2']
PB_OPTIONS = ['-D 1 -S 200 -e 6', '-e 6', '-D 1 -b 4 -G 20 -e 2']
OPT_OPTIONS = ['-I -D 1 -e 7', '-I -H -D 1 -e 7', '-I -C -N -D 1 -e 8', '-I -N -H -D 1 -S 30 -e 8']
# The fast core: its switches, with -a, a proof and records to --report-fd.
FAST_CNF_OPTIONS = ['--fast -c', '--fast-luby -c -e 3', '--fast-target -c -a', '--fast -c --fast-reduce 50 -e 5',
                    '--fast -c -E REPORT', '--fast-target -c PROOF']
FAST_PB_OPTIONS = ['--fast', '--fast-target -e 2 REPORT']
FAST_OPT_OPTIONS = ['-I --fast', '-I --fast --fast-opt cores -a', '-I --fast --fast-opt cores-linear REPORT',
                    '-I --fast-target -e 4', '-I -H -D 1 -e 7 REPORT', '-I -a -e 2']
OPT_FAMILIES = {'crafted-opt', 'knapsack-gen', 'setcover-gen', 'randpb-gen', 'miplib', 'pbcomp-samples'}

def run(binary, args, limit):
    """(status, masked output, records, proof), or None when the run outlasts
    its wall-clock bound: on a loaded machine a CPU limit can take longer than
    that to pass, and such a run is skipped like one that hit its time limit.
    REPORT among the arguments asks for the records on a pipe, PROOF for a
    text proof (-P) in a scratch file."""
    records = proof = None
    fds = ()
    extra = []
    if 'REPORT' in args:
        args = [a for a in args if a != 'REPORT']
        rfd, wfd = os.pipe()
        fds = (wfd,)
        extra += ['--report-fd', str(wfd)]
    if 'PROOF' in args:
        args = [a for a in args if a != 'PROOF']
        scratch = tempfile.NamedTemporaryFile(delete=False)
        scratch.close()
        proof = scratch.name
        extra += ['-P', proof]
    try:
        p = subprocess.Popen([binary] + extra + args + ['-t', str(limit)], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, pass_fds=fds)
        got = []
        reader = None
        if fds:
            os.close(fds[0])
            reader = threading.Thread(target=lambda: got.append(os.fdopen(rfd, 'rb').read()))
            reader.start()
        out, _ = p.communicate(timeout=4 * limit + 30)
        if reader is not None:
            reader.join()
            records = got[0].decode('utf-8', 'replace')
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        return None
    if records is not None:
        records = '\n'.join(line for line in records.splitlines() if not line.startswith('progress'))
    if proof is not None:
        with open(proof, 'rb') as f:
            text = f.read()
        os.unlink(proof)
        proof = text
    return p.returncode, mask(out.decode('utf-8', 'replace')), records, proof


def timed_out(out):
    """Whether the run hit its time limit: the report says so, or under -E
    its summary line's answer is RES."""
    return 'Time out' in out or any(line.startswith('E ') and ' RES ' in line for line in out.splitlines())


def instances(per_family, only):
    for kind in ('cnf', 'pb'):
        for family in sorted(os.listdir(os.path.join(BENCH, kind))):
            if family.endswith('-hard') or (only and family not in only):
                continue
            folder = os.path.join(BENCH, kind, family)
            files = sorted(f for f in os.listdir(folder) if f.endswith('.cnf'))
            for f in files[:per_family]:
                yield kind, family, os.path.join(folder, f)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('old')
    ap.add_argument('new')
    ap.add_argument('--per-family', type=int, default=6)
    ap.add_argument('--limit', type=int, default=20)
    ap.add_argument('--families', default='')
    a = ap.parse_args()
    only = set(x for x in a.families.split(',') if x)
    compared = skipped = differ = 0
    for kind, family, path in instances(a.per_family, only):
        if kind == 'cnf':
            option_sets = CNF_OPTIONS + FAST_CNF_OPTIONS
        else:
            option_sets = PB_OPTIONS + FAST_PB_OPTIONS
            if family in OPT_FAMILIES:
                option_sets = option_sets + OPT_OPTIONS + FAST_OPT_OPTIONS
        for options in option_sets:
            args = options.split() + ['-f', path]
            old = run(a.old, args, a.limit)
            new = run(a.new, args, a.limit)
            if old is None or new is None or timed_out(old[1]) or timed_out(new[1]):
                skipped += 1
                continue
            compared += 1
            if old != new:
                differ += 1
                print('DIFFERS: %s %s' % (options, os.path.relpath(path, BENCH)), flush=True)
    print('%d runs compared, %d differ, %d skipped (time limit)' % (compared, differ, skipped))
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
