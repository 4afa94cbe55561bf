#pragma once
// A check as a user without the administrator's rights, wherever the tests run: run as
// root (as the build machines run them), the system lets a test write any file, so a
// file the system refuses to a user is refused only to another user.

namespace testsupport {

// Called first in a test body. Run by an ordinary user it returns false: the test goes
// on here. Run by root it runs the same test again in a program of its own as the
// user nobody (uid and gid 65534, no other groups) with a temporary folder of that
// user's, records a failure with that run's output unless the test passed there, and
// returns true: the test's body ends here. The test must need no file under a folder
// that only root may enter.
//
//   if (testsupport::RunAgainAsOrdinaryUser()) return;
bool RunAgainAsOrdinaryUser();

}  // namespace testsupport
