#include "settings/options.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/tffatal.h"
#include "db/tfile.h"
#include "db/tferr.h"
#include "db/tflkind.h"
#include "db/tfwhy.h"
#include "os/file.h"

BoardOptionsT BoardOptions;

namespace {

// The options file by its exact name, or else a file of the current
// directory whose name matches without regard to case (a file brought over
// from DOS may be korvelan.opt). Empty when there is none.
std::string existingOptionsFile() { return TFLFINDNAME(OptionsFileName); }

// The record whole, synced: false with errno.
bool writeSynced(int fd) {
  return os::writeAll(fd, &BoardOptions, sizeof BoardOptions) ==
             static_cast<ssize_t>(sizeof BoardOptions) &&
         os::fullSync(fd);
}

void setDefaults(BoardOptionsT& o) {
  std::memset(&o, 0, sizeof o);
  o.Codes = 'A';
  o.Date_Fmt = 0;
  o.Time_Fmt = 0;
  const uint8_t common[10] = {0x04, 0x0F, 0x8E, 0x02, 0x1E, 0x05, 0x07, 0x07, 0x07, 0x07};
  const uint8_t paper[10] = {0x04, 0x0F, 0x8E, 0x02, 0xA0, 0x70, 0xF1, 0x07, 0x07, 0x07};
  std::memcpy(o.Simple_Clr, common, sizeof common);
  std::memcpy(o.Paper_Clr, paper, sizeof paper);
  std::memcpy(o.Header_Clr, common, sizeof common);
  o.Send_More = 'N';
}

// Texts are used as C strings everywhere; a hand-edited or damaged file
// must not leave one without its NUL.
void terminateTexts(BoardOptionsT& o) {
  o.Bbs_Name[sizeof o.Bbs_Name - 1] = '\0';
  o.Sysop_Name[sizeof o.Sysop_Name - 1] = '\0';
  o.More_Code[sizeof o.More_Code - 1] = '\0';
}

}  // namespace

void READOPTIONS() {
  std::string name = existingOptionsFile();
  if (name.empty()) {
    DEFAULTOPTIONS();
    return;
  }
  os::Fd fd = os::open(name.c_str(), O_RDONLY | TF_OPEN_NOWAIT);
  // A fifo or a device under the name would hang the read or feed it
  // endless bytes: the program ends, naming it, before anything is written.
  if (fd && !TFLREGULAR(fd.get(), name.c_str())) {
    fd.close();
    TFFATAL("Board settings open failure");
  }
  BoardOptionsT read_in;
  std::memset(&read_in, 0, sizeof read_in);
  const bool opened = static_cast<bool>(fd);
  const ssize_t got = opened ? os::readAll(fd.get(), &read_in, sizeof read_in) : -1;
  fd.close();
  if (got < 0) {
    // The file is there but cannot be read: running on the defaults would
    // export bulletins without the board's name and colours, and a later
    // save would put the defaults over the stored settings.
    TfErr = opened ? TFE_LREAD : TFE_LOPEN;
    TFFATALIN(name.c_str(), "Board settings open failure");
  }
  terminateTexts(read_in);
  BoardOptions = read_in;
}

bool WRITEOPTIONS() {
  std::string name = existingOptionsFile();
  if (name.empty()) {
    name = OptionsFileName;
  } else if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
    return false;  // a write-protected file stays as it is
  }
  // The record goes into a fresh file that then takes the old one's place,
  // so a write that fails half-way (disk full) leaves the stored settings
  // as they were. Where no file can be made beside it, write in place.
  // A symbolic link keeps pointing at the file: the fresh file goes beside
  // the link's target and replaces the target.
  std::string target = name;
  if (char* real = realpath(name.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  const size_t slash = target.rfind('/');
  std::string temp = slash == std::string::npos
                         ? "." + target + ".XXXXXX"
                         : target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  os::Fd fd(mkstemp(temp.data()));
  if (fd) {
    struct stat st;
    fchmod(fd.get(), os::statAt(AT_FDCWD, target.c_str(), st) == 0 ? (st.st_mode & 07777) : 0644);
    // Synced before it takes the old file's name: after a power cut the
    // name holds the old settings or the new ones, never an empty file.
    bool ok = writeSynced(fd.get());
    ok = fd.close() == 0 && ok;
    if (!ok || !os::rename(temp.c_str(), target.c_str())) {
      os::unlink(temp.c_str());
      return false;
    }
    return true;
  }
  fd = os::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | TF_OPEN_NOWAIT, 0644);
  if (!fd) return false;
  // Never written into what is not the board's file.
  if (!TFLREGULAR(fd.get(), name.c_str())) return false;
  const bool ok = writeSynced(fd.get());
  return fd.close() == 0 && ok;
}

std::string OPTIONSNOTSTORED() {
  constexpr size_t kMax = 74;  // what the error box can show
  std::string name = existingOptionsFile();
  if (name.empty()) name = OptionsFileName;
  std::string msg = "Settings not stored: " + TFWRITEPROBLEM(name);
  if (msg.size() > kMax || msg.back() == ' ') msg = "Settings not stored: " + name + " cannot be written";
  return msg.substr(0, kMax);
}

void DEFAULTOPTIONS() {
  setDefaults(BoardOptions);
  // A first run where the settings cannot be stored runs on the defaults;
  // the next save says why they were not stored.
  (void)WRITEOPTIONS();
}
