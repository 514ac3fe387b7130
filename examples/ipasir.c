/* The IPASIR interface from C: incremental solves under assumptions.
 * Build:
 *   gcc -Iinclude -c examples/ipasir.c -o ipasir.o
 *   g++ ipasir.o build/libipasirdraxen.a -o ipasir   (C++ runtime: link with g++)
 */
#include <draxen/ipasir.h>
#include <stdio.h>

int main(void) {
  void* solver = ipasir_init();
  int clauses[] = {1, 2, 0, -1, 2, 0, 1, -2, 0};
  for (unsigned k = 0; k < sizeof clauses / sizeof clauses[0]; ++k) ipasir_add(solver, clauses[k]);
  int answer = ipasir_solve(solver);
  printf("%s: %d\n", ipasir_signature(), answer);
  printf("x1=%d x2=%d\n", ipasir_val(solver, 1), ipasir_val(solver, 2));
  ipasir_assume(solver, -2);
  answer = ipasir_solve(solver);
  printf("under -2: %d, failed(-2)=%d\n", answer, ipasir_failed(solver, -2));
  ipasir_add(solver, -1);
  ipasir_add(solver, -2);
  ipasir_add(solver, 0);
  printf("with (-1 -2): %d\n", ipasir_solve(solver));
  ipasir_release(solver);
  return 0;
}
