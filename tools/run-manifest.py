#!/usr/bin/env python3
"""Runs draxen over the rows of ../shared/bench/manifest.tsv and compares the
verdicts (and, for optimisation rows, the reported optimum) with the manifest.

usage: run-manifest.py BINARY BENCH_DIR [--families a,b] [--skip-hard] [--timeout S] [-- extra options]
"""
import csv, os, re, subprocess, sys, time

def main():
    args = sys.argv[1:]
    extra = []
    if '--' in args:
        i = args.index('--'); extra = args[i+1:]; args = args[:i]
    binary, bench = args[0], args[1]
    families = None; skip_hard = False; timeout = 60.0
    k = 2
    while k < len(args):
        if args[k] == '--families': families = set(args[k+1].split(',')); k += 2
        elif args[k] == '--skip-hard': skip_hard = True; k += 1
        elif args[k] == '--timeout': timeout = float(args[k+1]); k += 2
        else: sys.exit('unknown argument ' + args[k])
    bad = 0; total = 0
    with open(os.path.join(bench, 'manifest.tsv')) as f:
        rows = list(csv.DictReader(f, delimiter='\t'))
    for row in rows:
        fam = row['family']
        if families and fam not in families: continue
        if skip_hard and fam.endswith('-hard'): continue
        kind = row['kind']
        opts = ['-E', '-e', '1']
        if kind == 'cnf': opts.append('-c')
        if kind == 'opt': opts.append('-I')
        cmd = [binary] + opts + extra + ['-f', os.path.join(bench, row['path'])]
        t0 = time.time()
        try:
            p = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
            out = p.stdout
        except subprocess.TimeoutExpired:
            out = 'TIMEOUT'
        dt = time.time() - t0
        total += 1
        if 'UNS Instance' in out or 'Conflict on var' in out or 'CONFLICT...' in out or 'Empty clause in the input' in out:
            verdict = 'UNSAT'
        else:
            m = re.search(r'^E \S+ (SAT|UNS|RES) ', out, re.M)
            verdict = {'SAT': 'SAT', 'UNS': 'UNSAT', 'RES': 'TIMEOUT'}[m.group(1)] if m else 'ERROR'
            if out == 'TIMEOUT': verdict = 'TIMEOUT'
        ok = True
        note = ''
        if kind == 'opt':
            m = re.search(r'Optimal Soln  : (-?\d+)', out)
            got = m.group(1) if m else None
            if row['expected'] == 'UNSAT':
                ok = got is None and verdict != 'TIMEOUT'
            else:
                ok = got == row['optimum_normalised'] and verdict != 'TIMEOUT'
            note = f'opt={got} want={row["optimum_normalised"]}'
        else:
            ok = verdict == row['expected']
        if not ok: bad += 1
        print(f'{"ok " if ok else "BAD"} {dt:7.2f}s {row["path"]} {verdict} (want {row["expected"]}) {note}', flush=True)
    print(f'{total - bad} passed, {bad} failed')
    sys.exit(1 if bad else 0)

main()
