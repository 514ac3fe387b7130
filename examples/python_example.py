"""The Python module draxen: clauses, a PB constraint, solves under
assumptions, a minimisation, and a whole file in one call.  Run from the
repository:  PYTHONPATH=build/python python3 examples/python_example.py"""
import pathlib
import tempfile

import draxen

with draxen.Solver(preset="fast") as s:
    s.add_clause([1, 2, 3])                      # x1 or x2 or x3
    s.add_clause([-1, -2])                       # not both x1 and x2
    s.add_pb([(2, 1), (3, 2), (4, 3)], "<=", 5)  # 2x1 + 3x2 + 4x3 <= 5
    if s.solve(assumptions=[-3]):                # x3 false, for this solve only
        print("SAT", s.get_model())
    if s.solve(assumptions=[-1, -2, -3]) is False:
        print("UNSAT, failed assumptions", s.get_core())
    best = s.minimize([(5, 1), (4, 2), (1, 3)], mode="cores")
    print("optimum", best, "(proved)" if s.optimal else "(not proved)", s.get_model())
    try:
        s.add_clause([1, 0])
    except draxen.Error as e:                    # a ValueError
        print("error:", e)

# A whole file, as draxen-run reads it (CNF, OPB, WCNF; compressed or not).
with tempfile.TemporaryDirectory() as folder:
    opb = pathlib.Path(folder, "knapsack.opb")
    opb.write_text("* #variable= 3 #constraint= 1\nmin: -3 x1 -4 x2 -5 x3 ;\n+2 x1 +3 x2 +4 x3 <= 5 ;\n")
    result = draxen.solve_file(opb)
    print(result.status, result.optimum, result.model)
