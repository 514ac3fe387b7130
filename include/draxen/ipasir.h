/* The IPASIR incremental SAT interface: the standard C declarations, which
 * libipasirdraxen.a implements over draxen::Solver.  The interface is
 * published under this license:
 *
 * Copyright (c) 2014, Tomas Balyo, Karlsruhe Institute of Technology.
 * Copyright (c) 2014, Armin Biere, Johannes Kepler University.
 *
 * Permission is hereby granted, free of charge, to any person obtaining a copy
 * of this software and associated documentation files (the "Software"), to
 * deal in the Software without restriction, including without limitation the
 * rights to use, copy, modify, merge, publish, distribute, sublicense, and/or
 * sell copies of the Software, and to permit persons to whom the Software is
 * furnished to do so, subject to the following conditions:
 *
 * The above copyright notice and this permission notice shall be included in
 * all copies or substantial portions of the Software.
 *
 * THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
 * IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
 * FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
 * AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
 * LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
 * FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS
 * IN THE SOFTWARE.
 */
#ifndef DRAXEN_IPASIR_H
#define DRAXEN_IPASIR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The solver's name and version. */
const char* ipasir_signature(void);
/* A new solver, in the INPUT state; NULL when out of memory. */
void* ipasir_init(void);
/* Ends the solver; the pointer is invalid afterwards. */
void ipasir_release(void* solver);
/* Adds a literal to the clause being built; 0 ends it. */
void ipasir_add(void* solver, int32_t lit_or_zero);
/* An assumption for the next ipasir_solve only. */
void ipasir_assume(void* solver, int32_t lit);
/* 10 satisfiable, 20 unsatisfiable, 0 interrupted. */
int ipasir_solve(void* solver);
/* After 10: lit when true, -lit when false. */
int32_t ipasir_val(void* solver, int32_t lit);
/* After 20: 1 when the assumption lit was used to prove unsatisfiability. */
int ipasir_failed(void* solver, int32_t lit);
/* terminate(data) != 0 stops the running search. */
void ipasir_set_terminate(void* solver, void* data, int (*terminate)(void* data));
/* learn(data, clause) with each learned clause of at most max_length
 * literals, 0-terminated. */
void ipasir_set_learn(void* solver, void* data, int max_length, void (*learn)(void* data, int32_t* clause));

#ifdef __cplusplus
}
#endif

#endif
