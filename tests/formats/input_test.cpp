// The input of draxen-run as it is read: comment lines cut to their first
// character under the rule of the format (told on the way or given), every
// other line and every line end kept, the format told by the detector that
// draxen-check shares.
#include <gtest/gtest.h>

#include "formats/Input.h"
#include "support/Oracle.h"
#include "support/TestSupport.h"

using draxen_check::InputFormat;
using draxen_run::Comments;

// Each case goes through a real file: its text is written, read back with ReadInput under the
// case's rule, and both the kept text and the detector's verdict are compared. Two refused paths
// follow the table.
TEST(FormatsInput, CommentsAreCutAsTheInputStreamsIn) {
  // Three times the limit, so the comment cannot fit in one kept stretch; its line end must still
  // survive, giving "c\n" before the p line.
  const std::string longComment = "c " + std::string(3 * draxen_run::kCommentKept, 'x') + "\n";
  // The header starts at offset kCommentKept + 2, just beyond the limit, so the line is cut to "*"
  // like a plain comment. The leading star alone still yields kOpb.
  const std::string lateHeader = "* " + std::string(draxen_run::kCommentKept, ' ') + "#variable= 1\n";
  struct Case {
    const char* name;
    Comments comments;
    std::string text;
    // Compared byte for byte: a comment's "\r" goes with its text ("c two\r\n" becomes "c\n"), and
    // a last line without a line end gains none ("* end" becomes "*").
    std::string kept;
    // The detector's own verdict, which the given rule does not override: "* x" read under kDimacs
    // still reports kOpb.
    InputFormat format;
  };
  const Case cases[] = {
      {"CNF", Comments::kDetect, "c one\nc two\r\np cnf 1 1\nc three\n1 0\n", "c\nc\np cnf 1 1\nc\n1 0\n",
       InputFormat::kCnf},
      {"an indented c line is kept for the readers", Comments::kDetect, "p cnf 1 1\n  c x\n1 0",
       "p cnf 1 1\n  c x\n1 0", InputFormat::kCnf},
      {"a * line in a CNF file is kept for the readers", Comments::kDetect, "p cnf 1 1\n* x\n1 0\n",
       "p cnf 1 1\n* x\n1 0\n", InputFormat::kCnf},
      {"OPB: the header stays, other comments go", Comments::kDetect,
       "* #variable= 2 #constraint= 1\n  * note\n+1 x1 +1 x2 >= 1 ;\n* end",
       "* #variable= 2 #constraint= 1\n*\n+1 x1 +1 x2 >= 1 ;\n*", InputFormat::kOpb},
      {"OPB told late: c lines before it stay marked", Comments::kDetect, "c x\nmin: +1 x1 ;\n", "c\nmin: +1 x1 ;\n",
       InputFormat::kOpb},
      {"OPB given: a c line is no comment", Comments::kOpb, "* #variable= 1\nc x\n", "* #variable= 1\nc x\n",
       InputFormat::kOpb},
      {"WCNF given: a * line is no comment", Comments::kDimacs, "* x\nh 1 0\n", "* x\nh 1 0\n", InputFormat::kOpb},
      {"kept whole", Comments::kKeep, "c x\n* y\n", "c x\n* y\n", InputFormat::kOpb},
      {"a long comment", Comments::kDetect, longComment + "p wcnf 1 1\n1 1 0\n", "c\np wcnf 1 1\n1 1 0\n",
       InputFormat::kWcnf},
      {"a header past the first 4 KiB of its line is not read", Comments::kDetect, lateHeader, "*\n",
       InputFormat::kOpb},
      {"headerless with an h line", Comments::kDetect, "c\n1 1 0\nc\nh -1 0\n", "c\n1 1 0\nc\nh -1 0\n",
       InputFormat::kWcnf},
      {"headerless without one", Comments::kDetect, "1 1 0\n2 -1 0\n", "1 1 0\n2 -1 0\n", InputFormat::kHeaderless},
      {"a p line after clauses names the format (its reader refuses the order)", Comments::kDetect,
       "0\np cnf 1 1\n1 0\n", "0\np cnf 1 1\n1 0\n", InputFormat::kCnf},
      {"nothing but comments", Comments::kDetect, "c a\n\nc b\n", "c\n\nc\n", InputFormat::kUnknown},
  };
  draxen_oracle::Scratch dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path("in");
    draxen_test::WriteFile(path, c.text);
    // Fresh for each case, so no text or detector state carries over from the one before.
    draxen_run::InputText input;
    std::string error;
    ASSERT_TRUE(draxen_run::ReadInput(path, c.comments, input, error)) << error;
    EXPECT_EQ(input.text, c.kept);
    EXPECT_EQ(input.detector.Format(), c.format);
  }
  // A directory is refused as one; a missing file names the reason.
  draxen_run::InputText input;
  std::string error;
  EXPECT_FALSE(draxen_run::ReadInput(dir.Dir(), Comments::kDetect, input, error));
  EXPECT_EQ(error, dir.Dir() + ": is a directory, not an input file");
  EXPECT_FALSE(draxen_run::ReadInput(dir.Path("none"), Comments::kDetect, input, error));
  // The bracketed part is the system's text for ENOENT, so this comparison depends on the
  // platform's wording.
  EXPECT_EQ(error, dir.Path("none") + ": cannot open (No such file or directory)");
}
