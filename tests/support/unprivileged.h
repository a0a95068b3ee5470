// Runs the rest of a test as an ordinary user when the tests run as root
// (as CI does), so that file permissions apply to the code under test. The
// current directory is handed to that user first; the object gives the
// root identity back when it goes out of scope.
#pragma once

namespace kvtest {

class Unprivileged {
 public:
  Unprivileged();
  ~Unprivileged();
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

  // False when permissions cannot be made to apply (root that could not
  // become another user); the test should then be skipped.
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool switched_ = false;
};

}  // namespace kvtest
