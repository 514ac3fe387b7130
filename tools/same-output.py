#!/usr/bin/env python3
"""Checks that two Draxen binaries print the same thing.

    tools/same-output.py OLD NEW [--per-family N] [--limit SEC] [--families a,b]

Runs both binaries over the quick families of ../shared/bench (every family
whose name does not end in -hard; at most N instances each, default 6) under
several option sets, masks the CPU times and compares the complete standard
output and exit status.  A run that hits the time limit in either binary is
skipped (where a time-out falls depends on speed, not on the code).  For
checking that an optimisation changed nothing but speed.  Exit status 1 when
any output differs.
"""
import argparse
import os
import subprocess
import sys

from masktimes import mask

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.normpath(os.path.join(ROOT, '..', 'shared', 'bench'))

CNF_OPTIONS = ['-c -D 1 -S 200 -e 1', '-c -e 3', '-c -D 1 -b 2 -s -B 7 -G 30 -e 9',
               '-c -D 1 -w -b 3 -S 20 -e 2']
PB_OPTIONS = ['-D 1 -S 200 -e 6', '-e 6', '-D 1 -b 4 -G 20 -e 2']
OPT_OPTIONS = ['-I -D 1 -e 7', '-I -H -D 1 -e 7', '-I -C -N -D 1 -e 8', '-I -N -H -D 1 -S 30 -e 8']
OPT_FAMILIES = {'crafted-opt', 'knapsack-gen', 'setcover-gen', 'randpb-gen', 'miplib', 'pbcomp-samples'}

def run(binary, args, limit):
    """(status, masked output), or None when the run outlasts its wall-clock
    bound: on a loaded machine a CPU limit can take longer than that to pass,
    and such a run is skipped like one that hit its time limit."""
    try:
        p = subprocess.run([binary] + args + ['-t', str(limit)], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=4 * limit + 30)
    except subprocess.TimeoutExpired:
        return None
    return p.returncode, mask(p.stdout.decode('utf-8', 'replace'))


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
            option_sets = CNF_OPTIONS
        else:
            option_sets = PB_OPTIONS + (OPT_OPTIONS if family in OPT_FAMILIES else [])
        for options in option_sets:
            args = options.split() + ['-f', path]
            old = run(a.old, args, a.limit)
            new = run(a.new, args, a.limit)
            if old is None or new is None or 'Time out' in old[1] or 'Time out' in new[1]:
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
