// System-call bookkeeping of the plain-file layer. Internal to db/.
//
// Every plain file is read and written at the position the layer keeps for
// it, so a transfer is one pread/pwrite whatever the position; the kernel's
// own file offset is not used. An OS handle from TFLCREATE/TFLOPEN is
// therefore used only through the TFL functions.
#pragma once

#include <cstddef>
#include <cstdint>

// Number of system calls made by the plain-file layer since start; the
// benchmarks read it to report calls per operation.
extern uint64_t TfSysCalls;

// The layer's position of an OS handle, -1 when it is not known yet.
int64_t TFLPOSGET(int fd);
void TFLPOSSET(int fd, int64_t pos);
void TFLPOSFORGET(int fd);

// The name an OS handle was opened under (TFLOPEN, TFLCREATE), for the
// journal; empty when not known.
void TFLNAMESET(int fd, const char* name);
const char* TFLNAMEGET(int fd);

// ---- Plain reads (db/tflrdw.cpp) ------------------------------------------

// count bytes at `at` by pread alone (no position, no session), counting the
// calls in `calls`: the bytes read, short at the end of the file, or -1.
int32_t tfPlainRead(int fd, int64_t at, void* buf, int32_t count, uint64_t& calls);

// ---- Session hooks (db/tfsession.cpp) ---------------------------------------
// True while a session is open; the plain-file layer then routes through the
// hooks below.
extern bool TfSessionOpen;
// Writes count bytes at `at` for the session: held back where they would
// overwrite original bytes; past the original end, gathered with the
// appends they continue and written as one (see db/tfsession.cpp). Returns
// the bytes taken, -1 with TfErr on failure.
int32_t tfSessionWrite(int fd, int64_t at, const void* buf, int32_t count);
// Lays the bytes held back for the file over what was read from it.
void tfSessionOverlay(int fd, int64_t at, void* buf, int32_t got);
// Before TFLCREATE empties or creates name: journals what it would lose.
// False with TfErr when that cannot be made safe.
bool tfSessionBeforeCreate(const char* name);
// The handle is being closed.
void tfSessionForget(int fd);
// Writes the appends held back for the file of fd, before the file is read,
// sought in or closed through it. False with TfErr when they could not be.
bool tfSessionFlush(int fd);
// The failure rule, kept in db/tfsession.cpp: a failed read, write, sync,
// create or close of a file while a session is open is noted there, and the
// session's commit then rolls back and reports the first such failure,
// whatever the caller did with the result. A no-op outside a session.
void tfSessionFail(int16_t err);
// Sessions begun since start: state a slot learned within one session (a
// memo file's end) holds only while the number stays the same.
extern uint64_t TfSessionCount;
