/*
 * Sorts one directory entry into taken, skipped with a reason or silently passed over, without
 * opening it. The type from the directory listing decides where it can; a stat is spent only on an
 * unknown type or a link to be followed. The read-ahead's path comes from the same decision.
 */
#include "kvintake/news_pick.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "kvintake/news_file.h"
#include "kvintake/procfile.h"
#include "os/file.h"

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a fifo";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

NewsPick skipped(std::string why) {
  NewsPick p;
  p.kind = NewsPick::Skip;
  p.why = std::move(why);
  return p;
}

}  // namespace

NewsPick PICKNEWS(const std::string& dir, const SearchName& f, bool followLinks) {
  if (f.name.empty() || f.name[0] == '.') return {};
  const std::string path = NEWSDIRPATH(dir, f.name);
  mode_t mode = 0;
  // Only the type bits are set here, which is all the S_IS tests below look at.
  switch (f.type) {
    case DT_REG: mode = S_IFREG; break;
    case DT_DIR: mode = S_IFDIR; break;
    case DT_FIFO: mode = S_IFIFO; break;
    case DT_CHR: mode = S_IFCHR; break;
    case DT_BLK: mode = S_IFBLK; break;
    case DT_SOCK: mode = S_IFSOCK; break;
    case DT_LNK: mode = S_IFLNK; break;
    default: {
      // The directory did not say: asked of the entry itself.
      struct stat st;
      // Not following keeps a link visible as a link, so the followLinks test below still applies.
      if (os::statAt(AT_FDCWD, path.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0)
        return skipped(std::strerror(errno));
      mode = st.st_mode;
    }
  }
  if (S_ISLNK(mode)) {
    if (!followLinks) return skipped(NEWSOPENWHY(ELOOP));
    struct stat st;
    // This looks at the link's target; a dangling link is skipped with the errno text.
    if (os::statAt(AT_FDCWD, path.c_str(), st) != 0) return skipped(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return skipped(std::string("a link to ") + kindOf(st.st_mode));
    mode = st.st_mode;
  }
  if (!S_ISREG(mode)) return skipped(kindOf(mode));
  NewsPick p;
  p.kind = NewsPick::Take;
  p.path = path;
  return p;
}

std::string NEWSTOREAD(const std::string& dir, const SearchName& f, bool followLinks) {
  const NewsPick p = PICKNEWS(dir, f, followLinks);
  // PROCFILE refuses a badly numbered name before it wants any bytes, so "notes.nws" gives an
  // empty path here.
  return p.kind == NewsPick::Take && NEWSNAMEOK(f.name.c_str()) ? p.path : std::string();
}
