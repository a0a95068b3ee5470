// Files of the data directory that are not what they seem: a fifo, a device,
// a directory or a socket under a data file's name. Such a name is opened
// without blocking (a fifo without a writer would hang the open, a device
// the reads) and refused before a byte is read or written, with TfErr
// TFE_LKIND and a line naming it.
#pragma once

#include <fcntl.h>

#include <string>

// Flags to add to an open of a data file: no waiting for a fifo's other end.
inline constexpr int TF_OPEN_NOWAIT = O_NONBLOCK;

// True when fd, opened for `name` with TF_OPEN_NOWAIT, is a regular file;
// the flag is then taken off again. False with TfErr TFE_LKIND and the
// detail set otherwise (fd is left open: the caller closes it).
bool TFLREGULAR(int fd, const char* name);

// The same refusal for a file known by its mode (from stat): sets TfErr
// TFE_LKIND and the detail.
void TFLREFUSE(const char* name, unsigned mode);

// The line that tells which file was refused and what to do, for the
// messages of a TFE_LKIND (the last refusal; empty before any).
std::string TFERRDETAIL();
