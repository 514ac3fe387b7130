// The Python module draxen: the library's solver object (draxen::Solver,
// include/draxen/draxen.hpp) for Python, and whole files read as draxen-run
// reads them (DIMACS CNF, the CNF + PB pair, OPB, WCNF; compressed or not).
//
// The search runs without the GIL: other Python threads go on meanwhile,
// interrupt() may come from one of them, and solvers in distinct threads
// search at once.  While a solve runs, every other call on that solver
// but interrupt() is refused (draxen.Error), so that nothing touches the
// solver under the search.  On the main thread, the search looks for
// signals (Ctrl-C) every few milliseconds and stops with the signal's
// exception (KeyboardInterrupt).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <draxen/draxen.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "check/CheckReaders.h"
#include "formats/Checker.h"
#include "formats/Input.h"
#include "opb/Opb.h"
#include "wcnf/Wcnf.h"

namespace py = pybind11;

namespace {

// Exposes draxen::Solver to Python: converters turn Python ints, pairs and iterables into literals
// and terms, and answers come back as True, False, None, ints or lists. Use() refuses calls on a
// closed or searching solver. A search goes through Prepare (assumptions and limits), Run (GIL
// released, busy_ set, Poll looking for signals on the main thread) and Answer (the recorded
// status). LoadFile fills a solver from a file and keeps a FileGoal, with which FileValue turns a
// minimised value back into the file's terms; SolveFile chains these steps. Misuse travels as
// draxen::Error to the translator registered at module start.
unsigned long MainThread() {
  // Computed once. Calling it at import, with the GIL held, keeps two threads from later blocking
  // each other, one holding the static's guard and the other the GIL.
  static const unsigned long main = [] {
    py::gil_scoped_acquire gil;
    return py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
  }();
  return main;
}

// Being noreturn, it lets OpOf, ModeOf and FormatNamed end with a call to it in place of a return.
[[noreturn]] void Misuse(const std::string& message) { throw draxen::Error(message); }

std::string TypeName(PyObject* o) { return Py_TYPE(o)->tp_name; }

// A Python integer (or an object with __index__, not a bool) as a 64-bit
// value; what names the value in messages.
bool IntOf(PyObject* o, long long& value, bool& overflow) {
  // A false return means that the object is no integer; a true return with overflow set means an
  // integer that does not fit, whose value must not be used.
  overflow = false;
  // bool is a subclass of int in Python, so it has to be turned away before PyLong_Check, or True
  // would pass as 1.
  if (PyBool_Check(o)) return false;
  if (PyLong_Check(o)) {
    int over = 0;
    // An int out of range gives -1 and sets over without raising a Python exception.
    value = PyLong_AsLongLongAndOverflow(o, &over);
    overflow = over != 0;
    return true;
  }
  PyObject* index = PyNumber_Index(o);
  if (index == nullptr) {
    // PyNumber_Index has set an exception; it is cleared because the callers raise their own
    // TypeError naming the argument.
    PyErr_Clear();
    return false;
  }
  int over = 0;
  value = PyLong_AsLongLongAndOverflow(index, &over);
  overflow = over != 0;
  Py_DECREF(index);
  return true;
}

// A literal: an int, not 0, its variable within draxen::kMaxVar.
int LitOf(PyObject* o, const char* where) {
  long long value = 0;
  bool overflow = false;
  if (!IntOf(o, value, overflow))
    throw py::type_error(std::string(where) + ": a literal is an int, not " + TypeName(o));
  // An int past 64 bits reads as -1, so it passes this test and is caught by the overflow test
  // below.
  if (value == 0) Misuse(std::string(where) + ": literal 0 is not a literal");
  // Both ends are allowed: 268435456 and -268435456 are literals, one further is refused. The
  // accepted range therefore fits the int returned.
  if (overflow || value > draxen::kMaxVar || value < -static_cast<long long>(draxen::kMaxVar))
    Misuse(std::string(where) + ": literal " + py::str(o).cast<std::string>() + " is past the largest variable " +
           std::to_string(draxen::kMaxVar));
  return static_cast<int>(value);
}

// A wrong type raises TypeError and an int past 64 bits draxen.Error; what names the value in both
// messages.
int64_t Int64Of(PyObject* o, const char* where, const char* what) {
  long long value = 0;
  bool overflow = false;
  if (!IntOf(o, value, overflow))
    throw py::type_error(std::string(where) + ": " + what + " is an int, not " + TypeName(o));
  if (overflow)
    Misuse(std::string(where) + ": " + what + " " + py::str(o).cast<std::string>() + " does not fit in 64 bits");
  return static_cast<int64_t>(value);
}

// The items of an iterable, as a fast sequence (a list or tuple as it is).
py::object Items(py::handle iterable, const char* where, const char* what) {
  PyObject* o = iterable.ptr();
  // This is the caller's own list, not a copy, so Python code run during a conversion can change
  // it. The loops over it therefore read its size again at each step.
  if (PyList_Check(o) || PyTuple_Check(o)) return py::reinterpret_borrow<py::object>(o);
  // str and bytes are iterable too, but are refused here so that "12" is not taken apart into
  // characters.
  PyObject* it = PyUnicode_Check(o) || PyBytes_Check(o) ? nullptr : PyObject_GetIter(o);
  if (it == nullptr) {
    PyErr_Clear();
    throw py::type_error(std::string(where) + ": expected an iterable of " + what + ", not " + TypeName(o));
  }
  const py::object iterator = py::reinterpret_steal<py::object>(it);
  // Drains the iterator into a new list. An exception raised by a generator on the way is passed
  // on as it is.
  PyObject* seq = PySequence_Fast(it, "not iterable");
  if (seq == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(seq);
}

// Item k of a fast sequence, held: reading an item may run Python code
// (__index__) that changes the list.
py::object Item(const py::object& seq, Py_ssize_t k) {
  return py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(seq.ptr(), k));
}

// Appends the literals of an iterable to out.
void AppendLits(py::handle iterable, const char* where, std::vector<int>& out) {
  const py::object seq = Items(iterable, where, "literals (ints)");
  for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(seq.ptr()); ++k) {
    PyObject* item = PySequence_Fast_GET_ITEM(seq.ptr(), k);
    // An exact int can be read through the borrowed pointer, which spares the reference counting
    // per literal; int subclasses and __index__ objects take the held path below.
    if (PyLong_CheckExact(item)) {
      out.push_back(LitOf(item, where));  // runs no Python code
    } else {
      const py::object held = Item(seq, k);
      out.push_back(LitOf(held.ptr(), where));
    }
  }
}

std::vector<draxen::Term> TermsOf(py::handle iterable, const char* where) {
  const py::object seq = Items(iterable, where, "(coefficient, literal) pairs");
  std::vector<draxen::Term> terms;
  terms.reserve(static_cast<std::size_t>(PySequence_Fast_GET_SIZE(seq.ptr())));
  for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(seq.ptr()); ++k) {
    const py::object pair = Item(seq, k);
    if (!PyTuple_Check(pair.ptr()) && !PyList_Check(pair.ptr()))
      throw py::type_error(std::string(where) + ": a term is a (coefficient, literal) pair, not " +
                           TypeName(pair.ptr()));
    // The length is checked before items 0 and 1 are fetched, because PySequence_Fast_GET_ITEM
    // does no bounds check.
    if (PySequence_Fast_GET_SIZE(pair.ptr()) != 2)
      throw py::type_error(std::string(where) + ": a term is a (coefficient, literal) pair, not a sequence of " +
                           std::to_string(PySequence_Fast_GET_SIZE(pair.ptr())));
    // Both items are taken before either is converted: the coefficient's __index__ could shrink a
    // pair given as a list.
    const py::object coef = Item(pair, 0), lit = Item(pair, 1);
    terms.push_back(draxen::Term{Int64Of(coef.ptr(), where, "a coefficient"), LitOf(lit.ptr(), where)});
  }
  return terms;
}

draxen::Op OpOf(const std::string& op) {
  if (op == ">=") return draxen::Op::AtLeast;
  if (op == "<=") return draxen::Op::AtMost;
  if (op == "==" || op == "=") return draxen::Op::Equal;
  Misuse("add_pb: unknown relation \"" + op + "\" (\">=\", \"<=\" or \"==\")");
}

draxen::OptMode ModeOf(const std::string& mode) {
  if (mode == "linear") return draxen::OptMode::Linear;
  if (mode == "cores") return draxen::OptMode::Cores;
  if (mode == "hybrid") return draxen::OptMode::Hybrid;
  Misuse("minimize: unknown mode \"" + mode + "\" (\"linear\", \"cores\" or \"hybrid\")");
}

// The configuration of Solver(**config): a preset, then the fields of
// draxen::Options by their Python names.
draxen::Options OptionsOf(const py::kwargs& config, const char* where) {
  static const char* const kKnown = "preset, luby, target, seed, reduce_interval, core_budget";
  draxen::Options options;
  // The preset is applied first wherever it stands among the keywords, since it replaces the whole
  // Options. Solver(seed=3, preset="fast-luby") thus keeps seed 3.
  if (config.contains("preset")) {
    const py::handle preset = config["preset"];
    if (!py::isinstance<py::str>(preset))
      throw py::type_error(std::string(where) + ": preset is a str (one of draxen.presets()), not " +
                           TypeName(preset.ptr()));
    options = draxen::Options::Preset(preset.cast<std::string>());
  }
  for (const auto& item : config) {
    const std::string key = py::str(item.first).cast<std::string>();
    PyObject* value = item.second.ptr();
    auto flag = [&](bool& field) {
      // Only True and False pass; 0 and 1 are refused.
      if (!PyBool_Check(value))
        throw py::type_error(std::string(where) + ": " + key + " is a bool, not " + TypeName(value));
      field = value == Py_True;
    };
    auto number = [&](long long lo, long long hi) {
      long long v = 0;
      bool overflow = false;
      if (!IntOf(value, v, overflow))
        throw py::type_error(std::string(where) + ": " + key + " is an int, not " + TypeName(value));
      // Both bounds are inclusive. overflow needs its own test, because an int that does not fit
      // leaves v at -1, which the range of seed would accept.
      if (overflow || v < lo || v > hi)
        Misuse(std::string(where) + ": " + key + " = " + py::str(value).cast<std::string>() + " is out of range [" +
               std::to_string(lo) + ", " + std::to_string(hi) + "]");
      return v;
    };
    // Already applied above; without this the key would end in the unknown-keyword error.
    if (key == "preset") continue;
    if (key == "luby") {
      flag(options.luby);
    } else if (key == "target") {
      flag(options.target);
    } else if (key == "seed") {
      options.seed = static_cast<int>(number(INT_MIN, INT_MAX));
    } else if (key == "reduce_interval") {
      options.reduceInterval = number(1, LLONG_MAX);
    } else if (key == "core_budget") {
      options.coreBudget = number(0, LLONG_MAX);
    } else {
      throw py::type_error(std::string(where) + ": unknown configuration keyword '" + key + "' (known: " + kKnown +
                           ")");
    }
  }
  return options;
}

// ------------------------------------------------------------------ files

// What a file asks beyond its constraints: the objective (to minimise) and
// how its optimum reads in the file's own terms.
struct FileGoal {
  std::string format;                      // "cnf", "pair", "opb", "wcnf"
  std::string path;                        // as given
  int inputVars = 0;                       // the input's variables (WCNF: before the relaxation ones)
  bool hasObjective = false;               // terms to minimise
  std::vector<draxen::Term> terms;         // minimised (a maximised objective negated)
  bool negate = false;                     // file value = -best + offset
  int64_t offset = 0;                      // WCNF: the weights of the empty soft clauses
  long long clauses = 0, constraints = 0;  // what was added
};

[[noreturn]] void FileError(const std::string& path, long line, const std::string& problem) {
  if (line > 0) Misuse(path + ":" + std::to_string(line) + ": " + problem);
  Misuse(path + ": " + problem);
}

draxen_check::InputFormat FormatNamed(const std::string& name) {
  // Both names select the CNF reader; LoadFile looks at the forced name again to decide about the
  // PB file.
  if (name == "cnf" || name == "pair") return draxen_check::InputFormat::kCnf;
  if (name == "opb") return draxen_check::InputFormat::kOpb;
  if (name == "wcnf") return draxen_check::InputFormat::kWcnf;
  Misuse("from_file: unknown format \"" + name + "\" (\"cnf\", \"pair\", \"opb\" or \"wcnf\")");
}

std::string PathOf(py::handle path) {
  // os.fspath takes a str or a path object such as pathlib.Path, and raises TypeError for other
  // things such as an int.
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// Reads the file at path into solver (a new one) and says what it asks.
FileGoal LoadFile(draxen::Solver& solver, const std::string& path, const std::optional<std::string>& forced) {
  using draxen_run::Comments;
  FileGoal goal;
  goal.path = path;
  {
    struct stat info {};
    // Tested before ReadInput, whose failures become draxen.Error, so that a missing file raises
    // FileNotFoundError with errno, message and file name.
    if (stat(path.c_str(), &info) != 0) {
      // Saved at once, because the calls that build the exception may change errno.
      const int err = errno;
      PyErr_SetObject(PyExc_FileNotFoundError, py::make_tuple(err, std::string(std::strerror(err)), path).ptr());
      throw py::error_already_set();
    }
  }
  draxen_check::InputFormat format = forced ? FormatNamed(*forced) : draxen_check::InputFormat::kUnknown;
  // A forced format settles the comment style before reading. Without one ReadInput detects it,
  // and input.detector then decides the format below.
  const Comments comments = !forced                                     ? Comments::kDetect
                            : format == draxen_check::InputFormat::kOpb ? Comments::kOpb
                                                                        : Comments::kDimacs;
  draxen_run::InputText input;
  std::string error;
  if (!draxen_run::ReadInput(path, comments, input, error)) Misuse(error);
  if (!forced) {
    format = draxen_check::FormatByName(input.detector, path);
    if (format == draxen_check::InputFormat::kHeaderless)
      FileError(path, input.detector.DecidingLine(), draxen_check::HeaderlessProblem());
    if (format == draxen_check::InputFormat::kUnknown)
      FileError(path, 0, "cannot tell the format (not DIMACS CNF, OPB or WCNF); give it with format=");
  }
  try {
    if (format == draxen_check::InputFormat::kCnf) {
      // Forcing "cnf" ignores a PB file lying beside the CNF. Forcing "pair" insists on one: with
      // no companion found, "a.cnf" leads to "a.cnf.pb", and a failed read of it is an error
      // instead of a solve of the CNF alone.
      std::string pbPath = forced && *forced == "cnf" ? "" : draxen_check::PbCompanion(path);
      if (forced && *forced == "pair" && pbPath.empty()) pbPath = path + ".pb";
      const draxen_check::Cnf cnf = draxen_check::ReadCnfText(path, std::move(input.text));
      goal.format = pbPath.empty() ? "cnf" : "pair";
      goal.inputVars = cnf.numVars;
      for (const draxen_check::Clause& c : cnf.clauses) solver.add_clause(c.lits), ++goal.clauses;
      if (!pbPath.empty()) {
        draxen_run::InputText pbInput;
        if (!draxen_run::ReadInput(pbPath, Comments::kKeep, pbInput, error)) Misuse(error);
        const draxen_check::PBFile pb = draxen_check::ReadPBText(pbPath, std::move(pbInput.text), cnf.numVars);
        for (const draxen_check::PBBlock& b : pb.blocks) {
          std::vector<draxen::Term> terms;
          for (const draxen_check::Term& t : b.terms) terms.push_back(draxen::Term{t.coef, t.lit});
          // A type other than "GE" and "SE" is taken as an equality.
          const draxen::Op op = b.type == "GE"   ? draxen::Op::AtLeast
                                : b.type == "SE" ? draxen::Op::AtMost
                                                 : draxen::Op::Equal;
          solver.add_pb(terms, op, b.goal);
          ++goal.constraints;
        }
        // objective is an index into pb.blocks, negative when there is none. The loop above has
        // added that block as a constraint too; here its terms are used a second time as the
        // objective.
        if (pb.objective >= 0) {
          goal.hasObjective = true;
          // Maximising 3·x1 becomes minimising -3·x1; a best of -3 is turned back into 3 by
          // FileValue.
          goal.negate = pb.objectiveKind == "MAX";
          for (const draxen_check::Term& t : pb.blocks[static_cast<std::size_t>(pb.objective)].terms)
            goal.terms.push_back(draxen::Term{goal.negate ? -t.coef : t.coef, t.lit});
        }
      }
    } else if (format == draxen_check::InputFormat::kOpb) {
      const draxen_opb::Problem problem = draxen_opb::ParseOpb(input.text, draxen_run::kFastLimits);
      goal.format = "opb";
      goal.inputVars = problem.numVars;
      for (const draxen_opb::Constraint& c : problem.constraints) {
        std::vector<draxen::Term> terms;
        for (const draxen_opb::Term& t : c.terms) terms.push_back(draxen::Term{t.coef, t.lit});
        const draxen::Op op = c.rel == draxen_opb::Relation::kGE   ? draxen::Op::AtLeast
                              : c.rel == draxen_opb::Relation::kLE ? draxen::Op::AtMost
                                                                   : draxen::Op::Equal;
        // An error from add_pb knows nothing of the file, so it is caught here, where c.line is at
        // hand, and thrown again with path and line.
        try {
          solver.add_pb(terms, op, c.rhs);
          ++goal.constraints;
        } catch (const draxen::Error& e) {
          FileError(path, c.line, e.what());
        }
      }
      if (problem.objective.present) {
        goal.hasObjective = true;
        goal.negate = problem.objective.maximise;
        for (const draxen_opb::Term& t : problem.objective.terms) {
          // -2^63 has no positive counterpart in 64 bits, so negating it would overflow.
          if (goal.negate && t.coef == INT64_MIN)
            FileError(path, problem.objective.line, "the objective's coefficients do not fit in 64 bits negated");
          goal.terms.push_back(draxen::Term{goal.negate ? -t.coef : t.coef, t.lit});
        }
      }
    } else {
      const draxen_run::MaxSat maxsat = draxen_run::ParseWcnf(input.text, draxen_run::kFastLimits);
      goal.format = "wcnf";
      // Taken from the parsed input and not from problem.numVars, which also counts the relaxation
      // variables; SolveFile cuts the model to this length.
      goal.inputVars = maxsat.numVars;
      goal.offset = static_cast<int64_t>(maxsat.constantCost);
      // MaxSatProblem leaves empty hard clauses out, so one empty clause is added here for all of
      // them and makes every solve unsatisfiable.
      if (maxsat.emptyHardLine != 0) solver.add_clause({}), ++goal.clauses;
      const draxen_opb::Problem problem = draxen_run::MaxSatProblem(maxsat);
      for (const draxen_opb::Constraint& c : problem.constraints) {
        std::vector<int> lits;
        for (const draxen_opb::Term& t : c.terms) lits.push_back(t.lit);
        solver.add_clause(lits);  // every constraint of a WCNF file is a clause
        ++goal.clauses;
      }
      goal.hasObjective = true;  // without soft clauses every model is optimal, of cost offset
      for (const draxen_opb::Term& t : problem.objective.terms) goal.terms.push_back(draxen::Term{t.coef, t.lit});
    }
  } catch (const draxen_check::InputError& e) {
    // This error names its own file, since for a pair the fault may lie in either of the two; the
    // OPB and WCNF errors carry a line alone and get path.
    FileError(e.file, e.line, e.problem);
  } catch (const draxen_opb::InputError& e) {
    FileError(path, e.line(), e.what());
  }
  return goal;
}

// ----------------------------------------------------------------- solver

class PySolver {
 public:
  explicit PySolver(const draxen::Options& options) : solver_(std::make_unique<draxen::Solver>(options)) {
    // The callback keeps this, so a PySolver must stay at its address for as long as solver_
    // lives. Make and FromFile hand it out in a unique_ptr and never move the object itself.
    solver_->set_terminate([this] { return Poll(); });
  }

  static std::unique_ptr<PySolver> Make(const py::kwargs& config) {
    return std::make_unique<PySolver>(OptionsOf(config, "Solver()"));
  }

  // ---- constraints
  void AddClause(py::handle lits) {
    draxen::Solver& s = Use("add_clause");
    // The literals are collected here first, so a bad one throws before the solver has seen any of
    // the clause.
    buffer_.clear();
    AppendLits(lits, "add_clause", buffer_);
    s.add_clause(buffer_);
    // Counted after add_clause has returned, so a refused clause does not show in the count.
    ++clauses_;
  }

  void AddClauses(py::handle clauses) {
    draxen::Solver& s = Use("add_clauses");
    const py::object seq = Items(clauses, "add_clauses", "clauses (iterables of ints)");
    // Every clause read before any is added: a bad one leaves the solver as it was.
    std::vector<int> flat;
    // ends[k] is where clause k stops in flat: [[1, -2], [3]] gives flat 1, -2, 3 and ends 2, 3.
    // An empty clause repeats the previous end.
    std::vector<std::size_t> ends;
    for (Py_ssize_t k = 0; k < PySequence_Fast_GET_SIZE(seq.ptr()); ++k) {
      AppendLits(Item(seq, k), "add_clauses", flat);
      ends.push_back(flat.size());
    }
    std::size_t begin = 0;
    for (std::size_t end : ends) {
      buffer_.assign(flat.begin() + static_cast<std::ptrdiff_t>(begin),
                     flat.begin() + static_cast<std::ptrdiff_t>(end));
      s.add_clause(buffer_);
      ++clauses_;
      begin = end;
    }
  }

  void AddPb(py::handle terms, const std::string& op, py::handle bound) {
    draxen::Solver& s = Use("add_pb");
    const std::vector<draxen::Term> t = TermsOf(terms, "add_pb");
    const draxen::Op relation = OpOf(op);
    // Terms, relation and bound are all converted before add_pb is entered, so a bad argument adds
    // nothing.
    s.add_pb(t, relation, Int64Of(bound.ptr(), "add_pb", "the bound"));
    ++constraints_;
  }

  // ---- solving
  py::object Solve(py::handle assumptions, py::handle conflictLimit, py::handle timeLimit) {
    draxen::Solver& s = Use("solve");
    Prepare(s, assumptions, conflictLimit, timeLimit, "solve");
    draxen::Status status = draxen::Status::UNKNOWN;
    Run([&] { status = s.solve(); });
    // Not reached when Run throws. After a signal last_ is UNKNOWN, which is enough for GetCore to
    // answer None whatever this flag holds.
    lastSolve_ = true;
    return Answer(status);
  }

  py::object GetModel() {
    draxen::Solver& s = Use("get_model");
    // A model from minimize() counts as well, since Answer records SAT for both kinds of search.
    if (last_ != draxen::Status::SAT) return py::none();
    return ModelOf(s.vars());
  }

  // The model's values of the variables 1..n (those past the solver's
  // variables are false).
  py::object ModelOf(int n) {
    draxen::Solver& s = Use("get_model");
    if (last_ != draxen::Status::SAT) return py::none();
    PyObject* list = PyList_New(n);
    if (list == nullptr) throw py::error_already_set();
    // Takes ownership before the list is filled, so an exception halfway frees it; the slots not
    // yet set are null, which the list's destructor accepts.
    py::object model = py::reinterpret_steal<py::object>(list);
    for (int v = 1; v <= n; ++v) {
      PyObject* value = PyLong_FromLong(s.val(v));
      if (value == nullptr) throw py::error_already_set();
      // Steals the reference to value, so there is no Py_DECREF. Variable v goes into slot v - 1.
      PyList_SET_ITEM(list, v - 1, value);
    }
    return model;
  }

  py::object GetCore() {
    draxen::Solver& s = Use("get_core");
    // After minimize() there is no core to give even when the answer was UNSAT, hence the test of
    // lastSolve_.
    if (!lastSolve_ || last_ != draxen::Status::UNSAT) return py::none();
    py::list core;
    std::vector<int> seen;
    // Keeps the order in which the assumptions were given and names a repeated one once: if -1
    // fails, [-1, 2, -1] reports it a single time.
    for (int lit : assumed_)
      if (s.failed(lit) && std::find(seen.begin(), seen.end(), lit) == seen.end()) {
        seen.push_back(lit);
        core.append(lit);
      }
    return std::move(core);
  }

  // ---- optimisation
  py::object Minimize(py::handle terms, const std::string& mode, py::object onModel, py::handle assumptions,
                      py::handle conflictLimit, py::handle timeLimit) {
    // Checked before the terms are read, so that a closed solver is reported first. MinimizeTerms
    // checks again, since reading the terms may run Python code that closes it.
    Use("minimize");
    return MinimizeTerms(TermsOf(terms, "minimize"), ModeOf(mode), std::move(onModel), assumptions, conflictLimit,
                         timeLimit);
  }

  py::object MinimizeTerms(const std::vector<draxen::Term>& objective, draxen::OptMode how, py::object onModel,
                           py::handle assumptions, py::handle conflictLimit, py::handle timeLimit) {
    draxen::Solver& s = Use("minimize");
    if (!onModel.is_none() && !PyCallable_Check(onModel.ptr()))
      throw py::type_error("minimize: on_model is a callable taking the value of each better model, not " +
                           TypeName(onModel.ptr()));
    Prepare(s, assumptions, conflictLimit, timeLimit, "minimize");
    bool failed = false;
    std::function<void(int64_t)> report;
    if (!onModel.is_none())
      report = [&](int64_t value) {
        // The search may still report models between the failure and its stop; they are dropped so
        // that no Python code runs with an exception pending.
        if (failed) return;
        py::gil_scoped_acquire gil;
        try {
          onModel(value);
        } catch (py::error_already_set& e) {
          // Puts the exception back as this thread's current error, where Run finds it with
          // PyErr_Occurred.
          e.restore();  // raised once minimize() returns
          failed = true;
          s.interrupt();
        }
      };
    draxen::Optimum optimum;
    Run([&] { optimum = s.minimize(objective, how, report); });
    lastSolve_ = false;
    optimal_ = optimum.optimal;
    // With no model at all there is no bound to speak of. After UNKNOWN the bound proved so far is
    // kept, though minimize() returns None.
    lowerBound_ = optimum.status == draxen::Status::UNSAT ? std::nullopt : std::optional<int64_t>(optimum.lowerBound);
    Answer(optimum.status);
    // UNSAT and UNKNOWN both give None; status tells them apart through what Answer has just
    // recorded.
    if (optimum.status != draxen::Status::SAT) return py::none();
    return py::int_(optimum.best);
  }

  // ---- limits, stops, proofs, facts
  void Interrupt() {
    // Does not go through Use(), which would refuse it during a search, the very time it is
    // needed. On a closed solver it does nothing.
    if (solver_) solver_->interrupt();
  }

  void TraceProof(py::handle path, bool binary) { Use("trace_proof").trace_proof(PathOf(path), binary); }
  void CloseProof() { Use("close_proof").close_proof(); }

  int Vars() { return Use("nof_vars").vars(); }

  py::dict Stats() {
    const draxen::Stats st = Use("stats").stats();
    py::dict d;
    d["conflicts"] = st.conflicts;
    d["decisions"] = st.decisions;
    d["propagations"] = st.propagations;
    d["restarts"] = st.restarts;
    d["learned"] = st.learned;
    d["deleted"] = st.deleted;
    d["pb_implied"] = st.pbImplied;
    return d;
  }

  py::object Status() const {
    if (!answered_) return py::none();
    // The casts to py::object give the branches of the conditional one common type.
    return last_ == draxen::Status::SAT     ? py::object(py::bool_(true))
           : last_ == draxen::Status::UNSAT ? py::object(py::bool_(false))
                                            : py::none();
  }
  bool Optimal() const { return optimal_; }
  py::object LowerBound() const { return lowerBound_ ? py::object(py::int_(*lowerBound_)) : py::none(); }

  void Close() {
    // Freeing the solver would pull it from under the running search. Use() is not called because
    // it would refuse a second close(), which is harmless here.
    if (busy_) Misuse("close: the solver is solving in another thread (interrupt() it first)");
    solver_.reset();
  }

  std::string Repr() const {
    // Has its own text for a closed or searching solver where Use() would throw, so that printing
    // an object does not raise.
    if (!solver_) return "<draxen.Solver (closed)>";
    if (busy_) return "<draxen.Solver (solving)>";  // the search's state is its own meanwhile
    std::string text = "<draxen.Solver " + std::to_string(solver_->vars()) + " variables, " + std::to_string(clauses_) +
                       " clauses, " + std::to_string(constraints_) + " PB constraints";
    if (goal_) text += ", read from " + goal_->path + " (" + goal_->format + ")";
    if (answered_)
      text += std::string(", last answer ") + (last_ == draxen::Status::SAT     ? "SAT"
                                               : last_ == draxen::Status::UNSAT ? "UNSAT"
                                                                                : "UNKNOWN");
    return text + ">";
  }

  // ---- files
  static std::unique_ptr<PySolver> FromFile(py::handle path, py::object format, const py::kwargs& config) {
    auto solver = std::make_unique<PySolver>(OptionsOf(config, "from_file()"));
    std::optional<std::string> forced;
    // None leaves forced empty, which makes LoadFile detect the format.
    if (!format.is_none()) forced = format.cast<std::string>();
    // A failure on the way destroys the half-filled solver together with the unique_ptr; Python
    // never sees it.
    solver->goal_ = LoadFile(*solver->solver_, PathOf(path), forced);
    // LoadFile adds to the draxen::Solver directly, past AddClause and AddPb, so their counters
    // are set from what it counted.
    solver->clauses_ = solver->goal_->clauses;
    solver->constraints_ = solver->goal_->constraints;
    return solver;
  }

  py::object Objective() const {
    // A WCNF file without soft clauses still has an objective, so it yields an empty list and not
    // None.
    if (!goal_ || !goal_->hasObjective) return py::none();
    py::list terms;
    for (const draxen::Term& t : goal_->terms) terms.append(py::make_tuple(t.coef, t.lit));
    return std::move(terms);
  }

  py::object FileValue(py::handle best) const {
    if (!goal_ || !goal_->hasObjective) Misuse("file_value: the solver was not read from a file with an objective");
    const int64_t b = Int64Of(best.ptr(), "file_value", "the value");
    const py::object value = py::int_(b);
    // Computed with Python ints, so neither the negation nor the sum can overflow. A maximised
    // objective with best -7 gives 7; a WCNF best of 5 with empty soft clauses of weight 2 gives
    // 7.
    return (goal_->negate ? py::object(-value) : value) + py::int_(goal_->offset);
  }

  py::object FileFormat() const { return goal_ ? py::object(py::str(goal_->format)) : py::none(); }
  const std::optional<FileGoal>& Goal() const { return goal_; }
  // The gate for calls that need the solver to themselves. It reads busy_ with the GIL held, as
  // Run writes it; where is the Python name put into the message.
  draxen::Solver& Use(const char* where) {
    if (!solver_) Misuse(std::string(where) + ": the solver is closed");
    if (busy_) Misuse(std::string(where) + ": the solver is solving in another thread (interrupt() it first)");
    return *solver_;
  }

 private:
  // The assumptions and limits of one solve or minimize.
  void Prepare(draxen::Solver& s, py::handle assumptions, py::handle conflictLimit, py::handle timeLimit,
               const char* where) {
    // Kept after the solve, because GetCore asks failed() about these literals.
    assumed_.clear();
    if (!assumptions.is_none()) AppendLits(assumptions, where, assumed_);
    // A negative count means no limit, as 0 seconds does below. Both limits are set on each call,
    // so one given earlier does not carry over.
    long long conflicts = -1;
    if (!conflictLimit.is_none()) {
      conflicts = Int64Of(conflictLimit.ptr(), where, "conflict_limit");
      if (conflicts < 0) Misuse(std::string(where) + ": conflict_limit must not be negative");
    }
    double seconds = 0;
    if (!timeLimit.is_none()) {
      if (!PyFloat_Check(timeLimit.ptr()) && !PyLong_Check(timeLimit.ptr()))
        throw py::type_error(std::string(where) + ": time_limit is a number of seconds, not " +
                             TypeName(timeLimit.ptr()));
      seconds = timeLimit.cast<double>();
      // Written as a negation so that NaN is refused too; infinity passes and means no limit.
      if (!(seconds > 0)) Misuse(std::string(where) + ": time_limit must be a positive number of seconds");
    }
    // The solver is first touched here, after all the arguments have been converted, so a bad one
    // leaves no limit or assumption behind in it.
    s.limit_conflicts(conflicts);
    s.limit_time(seconds);
    for (int lit : assumed_) s.assume(lit);
  }

  // Runs a search without the GIL, other calls refused meanwhile; a signal
  // met on the way (Ctrl-C) is raised once the search has stopped.
  template <class Search>
  void Run(Search&& search) {
    // Python runs signal handlers on its main thread alone, so a search in another thread has
    // nothing to poll for.
    signals_ = PyThread_get_thread_ident() == MainThread();
    signalled_ = false;
    polls_ = 0;
    lastPoll_ = std::chrono::steady_clock::now();
    // Set while the GIL is still held: another thread can run only after the release below, and
    // then finds the solver busy.
    busy_ = true;
    try {
      // Its destructor takes the GIL back at the end of the block, also when search() throws, so
      // busy_ is cleared under the GIL on both paths.
      py::gil_scoped_release release;
      search();
    } catch (...) {
      busy_ = false;
      throw;
    }
    busy_ = false;
    // An exception left by Poll (a signal) or by the on_model report outweighs whatever the search
    // answered. The status becomes UNKNOWN, and the exception goes on to the Python caller.
    if (PyErr_Occurred()) {
      last_ = draxen::Status::UNKNOWN;
      answered_ = true;
      throw py::error_already_set();
    }
  }

  // Asked about once per decision, without the GIL: every 256th time, when
  // 20 ms have passed, the main thread looks for signals.
  bool Poll() {
    // The clock is read once in 256 calls and the GIL requested at most every 20 ms, which keeps
    // the cost per decision small. Off the main thread signalled_ stays false, so this never stops
    // the search there.
    if (!signals_ || (++polls_ & 255) != 0) return signalled_;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPoll_ < std::chrono::milliseconds(20)) return false;
    lastPoll_ = now;
    py::gil_scoped_acquire gil;
    // Runs the pending Python signal handlers and is non-zero when one raised. A handler that
    // returns normally lets the search go on.
    if (PyErr_CheckSignals() != 0) signalled_ = true;  // the exception stays set
    return signalled_;
  }

  py::object Answer(draxen::Status status) {
    last_ = status;
    answered_ = true;
    return Status();
  }

  // Null once Close() has run; Use, Interrupt and Repr test for it.
  std::unique_ptr<draxen::Solver> solver_;
  std::vector<int> buffer_;   // the clause being added
  std::vector<int> assumed_;  // the assumptions of the last solve
  bool busy_ = false;         // a search runs (read and written with the GIL)
  // Tells "nothing asked yet" from an UNKNOWN answer, which Repr shows and Status does not.
  bool answered_ = false;
  bool lastSolve_ = false;  // the last answer came from solve() (not minimize())
  draxen::Status last_ = draxen::Status::UNKNOWN;
  bool optimal_ = false;
  // Empty before any minimize() and after one that answered UNSAT.
  std::optional<int64_t> lowerBound_;
  // Kept for Repr alone; the solver does not report these numbers.
  long long clauses_ = 0, constraints_ = 0;
  // Set by FromFile and empty for a solver built in Python.
  std::optional<FileGoal> goal_;
  // Signals, polled from the search (Poll).
  bool signals_ = false;
  bool signalled_ = false;
  // Unsigned, so it may wrap round without harm to the test of its low eight bits.
  unsigned polls_ = 0;
  std::chrono::steady_clock::time_point lastPoll_;
};

// ----------------------------------------------------------------- results

struct FileResult {
  std::string status;  // "OPTIMUM FOUND", "SATISFIABLE", "UNSATISFIABLE", "UNKNOWN"
  py::object optimum = py::none();
  bool optimal = false;
  py::object model = py::none();
  std::string format;

  std::string Repr() const {
    std::string text = "<draxen.Result " + status;
    if (!optimum.is_none()) text += " optimum=" + py::str(optimum).cast<std::string>();
    if (!model.is_none()) text += " model of " + std::to_string(py::len(model)) + " variables";
    return text + " (" + format + ")>";
  }
};

FileResult SolveFile(py::handle path, py::object format, const std::string& mode, py::handle conflictLimit,
                     py::handle timeLimit, const py::kwargs& config) {
  // Converted before the file is opened, so a misspelt mode fails at once and not after a long
  // read.
  const draxen::OptMode how = ModeOf(mode);
  std::unique_ptr<PySolver> solver = PySolver::FromFile(path, std::move(format), config);
  // Refers into the solver, which lives to the end of this function. FromFile has set the goal, so
  // the optional is not empty.
  const FileGoal& goal = *solver->Goal();
  FileResult result;
  result.format = goal.format;
  py::object answer;
  if (goal.hasObjective) {
    const py::object best = solver->MinimizeTerms(goal.terms, how, py::none(), py::none(), conflictLimit, timeLimit);
    // MinimizeTerms returns None both for no model and for an unknown answer, so the status is
    // asked for separately.
    answer = solver->Status();
    if (!best.is_none()) {
      result.optimum = solver->FileValue(best);
      result.optimal = solver->Optimal();
    }
  } else {
    answer = solver->Solve(py::none(), conflictLimit, timeLimit);
  }
  // A search stopped by a limit after finding a model is "SATISFIABLE" with its best value in
  // optimum and optimal false; "OPTIMUM FOUND" needs the proof.
  result.status = answer.is_none()                      ? "UNKNOWN"
                  : !answer.cast<bool>()                ? "UNSATISFIABLE"
                  : goal.hasObjective && result.optimal ? "OPTIMUM FOUND"
                                                        : "SATISFIABLE";
  // Cuts the model to the input's own variables: with 3 in a WCNF file and relaxation variables 4
  // and 5, the list has 3 literals.
  if (!answer.is_none() && answer.cast<bool>()) result.model = solver->ModelOf(goal.inputVars);
  return result;
}

}  // namespace

PYBIND11_MODULE(draxen, m) {
  m.doc() = R"(Draxen, a SAT and pseudo-Boolean solver and optimiser.

    import draxen
    with draxen.Solver() as s:
        s.add_clause([1, 2])
        s.add_pb([(2, 1), (3, 2)], "<=", 3)
        if s.solve(assumptions=[-1]):
            print(s.get_model())        # [-1, 2]

Literals are non-zero ints: variable v is v, its negation -v.  Misuse
raises draxen.Error (a ValueError), a literal that is not an int TypeError.
Whole files: draxen.Solver.from_file(path) and draxen.solve_file(path).)";

  MainThread();  // the main thread, known before any search runs
  // Static because the translator below, a lambda without captures, uses it for as long as the
  // module is loaded.
  static py::exception<draxen::Error> error(m, "Error", PyExc_ValueError);
  error.doc() = "Misuse of a solver or a bad input file; the message says what was wrong (a ValueError).";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      // Exceptions that match neither handler leave the lambda, and pybind11 hands them to its
      // other translators.
      if (p) std::rethrow_exception(p);
    } catch (const draxen::Error& e) {
      PyErr_SetString(error.ptr(), e.what());
    } catch (const std::bad_alloc&) {
      PyErr_SetString(PyExc_MemoryError, "out of memory");
    }
  });

  m.attr("MAX_VAR") = draxen::kMaxVar;
  m.def("presets", &draxen::Options::Presets,
        "The names of the configurations that Solver(preset=...) takes: \"fast\", \"fast-luby\", \"fast-target\".");

  py::class_<PySolver>(m, "Solver", R"(An incremental SAT / pseudo-Boolean solver.

Solver(**config) takes the configuration as keywords:
  preset           a named configuration (draxen.presets()), the others on top of it
  luby             bool, Luby restarts in place of glue restarts
  target           bool, alternating focused and stable phases
  seed             int, != 0: a seeded order of the first decisions
  reduce_interval  int > 0, conflicts before the first reduction of learned clauses
  core_budget      int >= 0, minimize(mode="hybrid"): conflicts given to the cores
An unknown keyword raises TypeError, a bad value draxen.Error.

A solver is used by one thread at a time (interrupt() excepted); distinct
solvers may search in parallel threads.  `with draxen.Solver() as s:` closes
the solver at the end of the block (its memory freed, a traced proof written).)")
      .def(py::init(&PySolver::Make))
      .def_static("from_file", &PySolver::FromFile, py::arg("path"), py::arg("format") = py::none(),
                  R"(A solver holding the constraints of a file as draxen-run reads it: DIMACS CNF
(with its ".pb" file beside it: the pair), OPB or WCNF (both forms), plain or
compressed (gzip, bzip2, xz, zstd).  format ("cnf", "pair", "opb", "wcnf")
overrides the detection.  The file's objective is kept: s.objective (terms to
minimise, a "max:" objective negated, WCNF soft clauses through relaxation
variables after the input's), and s.file_value(best) gives minimize()'s
value in the file's own terms.  A malformed file raises draxen.Error naming
the file and line; a missing one FileNotFoundError.  Keywords: as Solver().)")
      .def("add_clause", &PySolver::AddClause, py::arg("lits"),
           "Adds a clause: an iterable of literals (ints); [] is the empty clause, which makes every later solve "
           "answer False.")
      .def("add_clauses", &PySolver::AddClauses, py::arg("clauses"),
           "Adds every clause of an iterable of clauses; a bad one raises before any is added.")
      .def("add_pb", &PySolver::AddPb, py::arg("terms"), py::arg("op"), py::arg("bound"),
           R"(Adds the constraint  sum coef*lit  op  bound: terms a list of (coef, lit) pairs
with 64-bit coefficients of any sign (lit counts 1 when true), op one of
">=", "<=", "==".  Raises draxen.Error when the constraint does not fit in
64 bits once normalised, or while a proof is traced.)")
      .def("solve", &PySolver::Solve, py::arg("assumptions") = py::tuple(), py::kw_only(),
           py::arg("conflict_limit") = py::none(), py::arg("time_limit") = py::none(),
           R"(Solves under the assumptions (literals held for this solve only): True
(satisfiable, get_model()), False (unsatisfiable, get_core()) or None
(unknown: a limit or interrupt()).  conflict_limit (conflicts) and
time_limit (seconds of this thread's CPU time) hold for this call only.
The search runs without the GIL; Ctrl-C on the main thread stops it with
KeyboardInterrupt.)")
      .def("get_model", &PySolver::GetModel,
           "The model of the last True answer of solve() or the best model of minimize(): the literals of "
           "variables 1..nof_vars() true in it (v or -v); None when there is none.")
      .def("get_core", &PySolver::GetCore,
           "After solve() answered False: the assumptions that cannot all hold together (a list; [] when the "
           "constraints alone are unsatisfiable); None after any other answer.")
      .def("minimize", &PySolver::Minimize, py::arg("terms"), py::arg("mode") = "linear",
           py::arg("on_model") = py::none(), py::kw_only(), py::arg("assumptions") = py::tuple(),
           py::arg("conflict_limit") = py::none(), py::arg("time_limit") = py::none(),
           R"(Minimises  sum coef*lit  (terms: (coef, lit) pairs) over the models of the
constraints and the assumptions.  Returns the lowest value found, or None
when there is no model (s.status is False) or none was found before a
limit or interrupt() (s.status is None).  s.optimal tells whether the value
is proved optimal, s.lower_bound the proved lower bound; get_model() gives
the best model.  mode: "linear" (models from above), "cores"
(unsatisfiable cores raising a lower bound) or "hybrid" (cores for
core_budget conflicts, then linear).  on_model(value) is called with each
better model's value (get_model() holds it then); an exception it raises
stops the search and comes out of minimize().  The constraints stay as
they were.  Limits as for solve().)")
      .def_property_readonly("status", &PySolver::Status,
                             "The last answer of solve() or minimize(): True (a model), False (none), None "
                             "(unknown, or nothing asked yet).")
      .def_property_readonly("optimal", &PySolver::Optimal, "Whether the last minimize() proved its value optimal.")
      .def_property_readonly("lower_bound", &PySolver::LowerBound,
                             "The lower bound that the last minimize() proved (None when it found no model "
                             "exists or before any minimize()).")
      .def("interrupt", &PySolver::Interrupt,
           "Stops the running solve() or minimize() (it answers None), or else the next one; may be called from "
           "another thread.")
      .def("trace_proof", &PySolver::TraceProof, py::arg("path"), py::arg("binary") = false,
           "Writes a DRAT proof of the searches (binary encoding when asked) to path; only before the first "
           "clause, and then solves without assumptions and without PB constraints until close_proof().")
      .def("close_proof", &PySolver::CloseProof, "Writes out and closes the proof.")
      .def("nof_vars", &PySolver::Vars, "The largest variable that a literal has mentioned.")
      .def_property_readonly("vars", &PySolver::Vars, "The largest variable that a literal has mentioned.")
      .def_property_readonly("stats", &PySolver::Stats,
                             "The counters of the searches so far (a dict): conflicts, decisions, propagations, "
                             "restarts, learned, deleted, pb_implied.")
      .def_property_readonly("objective", &PySolver::Objective,
                             "A solver from from_file(): the file's objective as (coef, lit) terms to minimise; "
                             "None without one.")
      .def_property_readonly("file_format", &PySolver::FileFormat,
                             "A solver from from_file(): \"cnf\", \"pair\", \"opb\" or \"wcnf\"; else None.")
      .def("file_value", &PySolver::FileValue, py::arg("best"),
           "A solver from from_file(): minimize(s.objective)'s value as the file counts it (the OPB objective as "
           "written, the WCNF cost).")
      .def("close", &PySolver::Close,
           "Frees the solver (a traced proof is written out); every later call but close() raises draxen.Error.")
      .def(
          "__enter__", [](py::object self) { return self; }, "The solver itself, closed by __exit__.")
      .def(
          "__exit__",
          [](PySolver& self, py::args) {
            self.Close();
            // False lets an exception raised inside the with block go on after the solver has been
            // closed.
            return false;
          },
          "Closes the solver.")
      .def("__repr__", &PySolver::Repr);

  // No constructor is bound, so Python code gets a Result from solve_file() and cannot build one.
  py::class_<FileResult>(m, "Result", "What solve_file() found.")
      .def_readonly("status", &FileResult::status,
                    "\"OPTIMUM FOUND\", \"SATISFIABLE\", \"UNSATISFIABLE\" or \"UNKNOWN\".")
      .def_readonly("optimum", &FileResult::optimum,
                    "The best value found in the file's own terms (OPB: the objective as written; WCNF: the "
                    "cost; the pair: the objective's sum as written), None without an objective or a model.")
      .def_readonly("optimal", &FileResult::optimal, "Whether the optimum is proved.")
      .def_readonly("model", &FileResult::model,
                    "The model's literals of the input's variables 1..n (v or -v), None without a model.")
      .def_readonly("format", &FileResult::format, "The file's format: \"cnf\", \"pair\", \"opb\" or \"wcnf\".")
      .def("__repr__", &FileResult::Repr);

  // Keywords beyond the named ones land in the trailing py::kwargs and go to OptionsOf, which
  // raises TypeError for one it does not know.
  m.def("solve_file", &SolveFile, py::arg("path"), py::arg("format") = py::none(), py::arg("mode") = "linear",
        py::arg("conflict_limit") = py::none(), py::arg("time_limit") = py::none(),
        R"(Reads a file as Solver.from_file() does and solves it in one call: the
optimum of its objective (OPB, WCNF, a pair with an objective), else a
model.  Returns a draxen.Result (status, optimum, optimal, model, format).
mode, conflict_limit and time_limit as for Solver.minimize(); other
keywords configure the solver as for Solver().)");
}
