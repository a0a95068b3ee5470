// KVINTAKE: adds every news text file (*.nws) of the current directory, or
// of --from DIR2, to the news table of the data directory (-d DIR,
// $KORVELAN_DIR, else the current one). Exit codes: db/tfexit.h.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "db/tfexit.h"
#include "db/tfile.h"
#include "kvintake/feed_import.h"
#include "kvintake/intake.h"
#include "kvintake/news_pick.h"
#include "kvintake/search.h"
#include "os/file.h"

#ifndef KV_VERSION
#define KV_VERSION ""
#endif

namespace {

const char* const kUsage = "Usage: kvintake [-d DIR] [--from DIR2] [--replace] [--done-dir DIR3]\n"
                           "                [--follow-links]\n"
                           "       kvintake [-d DIR] --feed FILE --conference N [--newest K]\n"
                           "       kvintake --help | --version\n";

const char* const kHelp =
    "\n"
    "Adds every news text file (*.nws, letter case ignored, in name order)\n"
    "to the news table, one news item per file.\n"
    "\n"
    "  -d DIR       the data directory: NEWSTEXT.dbf/.dbt/.ndx and\n"
    "               database.err are there. kvintake changes into DIR at\n"
    "               start. Default: $KORVELAN_DIR, else the current directory.\n"
    "  --from DIR2  read the news files of DIR2 (default: the current\n"
    "               directory, also with -d)\n"
    "  --replace    a file whose conference and item number are stored\n"
    "               already gives that item its title and text (without it\n"
    "               such a file is named and passed over)\n"
    "  --done-dir DIR3\n"
    "               once the import is stored, move every file stored or\n"
    "               found stored already into DIR3\n"
    "  --feed FILE  store the entries of an RSS 2.0 or Atom 1.0 file (as\n"
    "               curl or wget fetched it) as news items instead; an\n"
    "               entry stored before (by its id or link) is passed over\n"
    "  --conference N\n"
    "               the conference the feed's items go to (with --feed)\n"
    "  --newest K   only the K newest entries of the feed (with --feed)\n"
    "  --follow-links\n"
    "               take news files that are symbolic links to regular files\n"
    "               (without it such links are named and skipped)\n"
    "  --help       show this text\n"
    "  --version    show the name and version\n"
    "\n";

// Installed as the new handler, it must not return: operator new would try again and call it
// without end. The message is a plain literal, so that writing it needs no std::string.
[[noreturn]] void outOfMemory() {
  std::fputs("Memory allocation error\n", stderr);
  TFCLOSEALL();
  std::exit(1);
}

// Returns the exit code instead of ending the program, so that main can write "return usage(...)"
// at each check.
int usage(const std::string& why) {
  std::fprintf(stderr, "kvintake: %s\n%s", why.c_str(), kUsage);
  return kExitUsage;
}

// "--from=DIR2" or "--from DIR2"; false when arg is another option.
bool valueOption(int argc, char** argv, int& i, const char* name, const char*& value,
                 bool& missing) {
  const char* a = argv[i];
  const size_t n = std::strlen(name);
  if (std::strncmp(a, name, n) != 0) return false;
  // The character after the name decides. "--from=x" and "--from" match, while "--fromx" returns
  // false and goes on to the next option's test.
  if (a[n] == '=') {
    value = a + n + 1;
  } else if (a[n] == '\0') {
    // Moving i on here makes the caller's loop pass over the value. When the option is the last
    // word, value becomes null.
    value = i + 1 < argc ? argv[++i] : nullptr;
  } else {
    return false;
  }
  // "--from=" and a final "--from" both count as missing, yet the function returns true, so the
  // caller can say what the option needs instead of calling it unknown.
  missing = value == nullptr || *value == '\0';
  return true;
}

// A decimal number from lo to hi, nothing else.
bool wholeNumber(const char* text, long lo, long hi, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // end == text catches text without a number, *end catches a rest as in "12x", and errno catches
  // values beyond long. On failure out keeps its old value. The cast below loses nothing as long
  // as hi fits int32_t, as it does in both calls.
  if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Resolves against the current directory, so it must be called before main changes into the data
// directory. realpath allocates its result, which is freed here; if it fails, the name is returned
// as given.
std::string absolute(const std::string& dir) {
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    std::string path(real);
    std::free(real);
    return path;
  }
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails with the layer's error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string dataDir, fromDir, doneDir, feedFile;
  const char* confText = nullptr;
  const char* newestText = nullptr;
  bool help = false, version = false, replace = false, followLinks = false;
  // The loop only records the choices; checks between options follow it, so their order on the
  // command line does not matter. A bad argument ends the run even when --help came before it.
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = nullptr;
    bool missing = false;
    if (std::strcmp(a, "--help") == 0) {
      help = true;
    } else if (std::strcmp(a, "--version") == 0) {
      version = true;
    } else if (std::strcmp(a, "-d") == 0) {
      // Unlike the long options, -d takes its value only as a separate word: "-dDIR" and "-d=DIR"
      // end as unknown options.
      if (i + 1 >= argc || !*argv[i + 1]) return usage("-d needs a directory");
      dataDir = argv[++i];
    } else if (valueOption(argc, argv, i, "--from", value, missing)) {
      if (missing) return usage("--from needs a directory");
      fromDir = value;
    } else if (std::strcmp(a, "--follow-links") == 0) {
      followLinks = true;
    } else if (std::strcmp(a, "--replace") == 0) {
      replace = true;
    } else if (valueOption(argc, argv, i, "--done-dir", value, missing)) {
      if (missing) return usage("--done-dir needs a directory");
      doneDir = value;
    } else if (valueOption(argc, argv, i, "--feed", value, missing)) {
      if (missing) return usage("--feed needs a file");
      feedFile = value;
    } else if (valueOption(argc, argv, i, "--conference", value, missing)) {
      if (missing) return usage("--conference needs a number");
      confText = value;
    } else if (valueOption(argc, argv, i, "--newest", value, missing)) {
      if (missing) return usage("--newest needs a number");
      newestText = value;
    } else if (a[0] == '-') {
      return usage(std::string("unknown option ") + a);
    } else {
      return usage(std::string("unexpected argument ") + a);
    }
  }
  if (help) {
    std::printf("%s%s%s", kUsage, kHelp, EXITCODEHELP().c_str());
    return 0;
  }
  if (version) {
    std::printf("kvintake %s\n", KV_VERSION);
    return 0;
  }

  FeedOptions feed;
  if (!feedFile.empty()) {
    // The feed way takes no news directory and moves no files, so options that belong to the *.nws
    // import are refused rather than silently ignored.
    if (!fromDir.empty() || !doneDir.empty() || replace)
      return usage("--feed takes no --from, --done-dir or --replace");
    if (!confText) return usage("--feed needs --conference N");
    // The upper limit agrees with the news file names, whose numbers have at most 4 digits.
    if (!wholeNumber(confText, 0, 9999, feed.conf))
      return usage(std::string("--conference needs a number from 0 to 9999, not ") + confText);
    if (newestText && !wholeNumber(newestText, 1, INT32_MAX, feed.newest))
      return usage(std::string("--newest needs a number above 0, not ") + newestText);
    // Named from where kvintake was started, before -d changes directory.
    feed.file = feedFile[0] == '/' ? feedFile : absolute(".") + "/" + feedFile;
  } else if (confText || newestText) {
    return usage(std::string(confText ? "--conference" : "--newest") + " goes with --feed");
  }

  // The environment is asked only when -d was not given. If neither names a directory, dataDir
  // stays empty and the chdir below is left out.
  if (dataDir.empty()) {
    const char* env = std::getenv("KORVELAN_DIR");
    if (env) dataDir = env;
  }
  // The news files are taken from where they were named, before the data
  // directory becomes the current one.
  if (!dataDir.empty() && fromDir.empty() && feedFile.empty()) fromDir = ".";
  if (!fromDir.empty()) {
    // Opened only to learn whether it can be read, then closed. Doing this before the chdir gives
    // a relative name its meaning from the starting directory and lets the message show it as
    // typed.
    DIR* d = ::opendir(fromDir.c_str());
    if (!d) {
      std::fprintf(stderr, "kvintake: cannot read news directory %s: %s\n", fromDir.c_str(),
                   std::strerror(errno));
      return kExitNoDir;
    }
    ::closedir(d);
  }
  IntakeOptions options;
  // Started in /srv/in with -d /srv/data, fromDir is "." and newsDir becomes /srv/in, which still
  // holds after the chdir. Without -d, KORVELAN_DIR and --from, newsDir stays empty, which means
  // the current directory.
  if (!fromDir.empty()) options.newsDir = absolute(fromDir);
  options.replace = replace;
  options.followLinks = followLinks;
  // Files are moved only after the import is committed, so a wrong name is caught here, before
  // anything is stored. A path that exists but is no directory sets no errno, hence ENOTDIR by
  // hand.
  if (!doneDir.empty()) {
    struct stat st;
    int err = 0;
    if (os::statAt(AT_FDCWD, doneDir.c_str(), st) != 0)
      err = errno;
    else if (!S_ISDIR(st.st_mode))
      err = ENOTDIR;
    if (err != 0) {
      std::fprintf(stderr, "kvintake: cannot use done directory %s: %s (make it, or name another)\n",
                   doneDir.c_str(), std::strerror(err));
      return kExitNoDir;
    }
    options.doneDir = absolute(doneDir);
  }
  // Comes after the news, done and feed paths were made absolute; a relative one resolved later
  // would be looked up inside the data directory.
  if (!dataDir.empty() && ::chdir(dataDir.c_str()) != 0) {
    std::fprintf(stderr,
                 "kvintake: cannot use data directory %s: %s; name the board's data directory with "
                 "-d DIR or KORVELAN_DIR\n",
                 dataDir.c_str(), std::strerror(errno));
    return kExitNoDir;
  }

  // From here on a failed new ends the program through outOfMemory instead of throwing
  // std::bad_alloc.
  std::set_new_handler(outOfMemory);
  // A feed run receives only feed; what was gathered in options serves the *.nws import alone.
  if (!feedFile.empty()) return KVFEED(feed);
  return KVINTAKE(options);
}
