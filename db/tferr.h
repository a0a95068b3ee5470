// Reasons left in TfErr by the database layer, grouped by operation.
//
// A failing step that has a code of its own overwrites the code of the file
// operation beneath it; a step without one leaves that code standing.
#pragma once

#include <cstdint>

// Tables.
constexpr int16_t TFE_DCREATE_ARGS = 100;       // field count not 1..128, or no field array
constexpr int16_t TFE_DELREC_HANDLE = 200;
constexpr int16_t TFE_DELREC_RECNO = 201;
constexpr int16_t TFE_RECCOUNT_HANDLE = 601;
constexpr int16_t TFE_REOPEN_HANDLE = 602;
constexpr int16_t TFE_REOPEN_CLOSE = 603;
constexpr int16_t TFE_REOPEN_OPEN = 604;
constexpr int16_t TFE_DOPEN_SLOT = 700;
constexpr int16_t TFE_DOPEN_FILE = 701;
constexpr int16_t TFE_DOPEN_HEADER = 702;
constexpr int16_t TFE_DOPEN_VERSION = 703;
constexpr int16_t TFE_DOPEN_MEMO = 704;
constexpr int16_t TFE_DOPEN_RECBUF = 705;
constexpr int16_t TFE_DOPEN_FIELDS = 706;
constexpr int16_t TFE_DOPEN_SHORT = 707;        // the file is shorter than its record count says
constexpr int16_t TFE_DOPEN_FIRSTDESC = 708;
constexpr int16_t TFE_DOPEN_DESC = 709;
constexpr int16_t TFE_DOPEN_REC1 = 710;
constexpr int16_t TFE_DCLOSE_HANDLE = 711;
constexpr int16_t TFE_DCLOSE_READHDR = 712;
constexpr int16_t TFE_DCLOSE_WRITEHDR = 713;
constexpr int16_t TFE_DCLOSE_MEMO = 714;
constexpr int16_t TFE_DCLOSE_FILE = 715;
constexpr int16_t TFE_DREAD_HANDLE = 800;
constexpr int16_t TFE_DREAD_RECNO = 801;
constexpr int16_t TFE_DREAD_IO = 802;
constexpr int16_t TFE_DWRITE_HANDLE = 803;
constexpr int16_t TFE_DWRITE_RECNO_PLAIN = 804;
constexpr int16_t TFE_DWRITE_RECNO_EXT = 805;
constexpr int16_t TFE_DWRITE_IO = 806;
constexpr int16_t TFE_NEWREC_HANDLE = 807;

// Plain files.
constexpr int16_t TFE_LCREATE = 900;
constexpr int16_t TFE_LOPEN = 1200;
constexpr int16_t TFE_LCLOSE = 1201;
constexpr int16_t TFE_LKIND = 1202;  // not a regular file (a fifo, a device...): TFERRDETAIL names it
constexpr int16_t TFE_LREAD_SEEK = 1300;
constexpr int16_t TFE_LREAD = 1301;
constexpr int16_t TFE_LWRITE_SEEK = 1302;
constexpr int16_t TFE_LWRITE = 1303;
constexpr int16_t TFE_LSEEK = 1304;

// Memo files.
constexpr int16_t TFE_MCREATE_CREATE = 1400;
constexpr int16_t TFE_MCREATE_CLOSE1 = 1401;
constexpr int16_t TFE_MCREATE_OPEN = 1402;
constexpr int16_t TFE_MCREATE_NEXT = 1403;
constexpr int16_t TFE_MCREATE_EOF = 1404;
constexpr int16_t TFE_MCREATE_CLOSE = 1405;
constexpr int16_t TFE_MOPEN_SLOT = 1700;
constexpr int16_t TFE_MOPEN_FILE = 1701;
constexpr int16_t TFE_MOPEN_NEXT = 1702;
constexpr int16_t TFE_MOPEN_SHORT = 1705;       // shorter than its next free block says
constexpr int16_t TFE_MCLOSE_NEXT = 1703;
constexpr int16_t TFE_MCLOSE_FILE = 1704;
constexpr int16_t TFE_DMEMOREAD_HANDLE = 1800;
constexpr int16_t TFE_MREAD_HANDLE = 1801;
constexpr int16_t TFE_MREAD_MEM = 1802;
constexpr int16_t TFE_MREAD_IO = 1803;
constexpr int16_t TFE_MREAD_LONG = 1804;
constexpr int16_t TFE_DMEMOWRITE_HANDLE = 1805;
constexpr int16_t TFE_MWRITE_END = 1806;
constexpr int16_t TFE_MWRITE_SEEK = 1807;
constexpr int16_t TFE_MWRITE_SHORTFILE = 1808;
constexpr int16_t TFE_MWRITE_FILLMEM = 1809;
constexpr int16_t TFE_MWRITE_MEM = 1810;
constexpr int16_t TFE_MWRITE_BLOCK = 1811;
constexpr int16_t TFE_MWRITE_LAST = 1812;
constexpr int16_t TFE_DMEMOLEN_HANDLE = 1813;
constexpr int16_t TFE_MLEN_HANDLE = 1814;
constexpr int16_t TFE_MLEN_MEM = 1815;
constexpr int16_t TFE_MLEN_IO = 1816;
constexpr int16_t TFE_MLEN_LONG = 1817;

// Indexes.
constexpr int16_t TFE_ICREATE_KEYLEN = 1900;
constexpr int16_t TFE_ICREATE_CREATE = 1901;
constexpr int16_t TFE_ICREATE_CLOSE1 = 1902;
constexpr int16_t TFE_ICREATE_TYPE = 1903;
constexpr int16_t TFE_ICREATE_EXPR = 1904;
constexpr int16_t TFE_ICREATE_UNIQUE = 1905;
constexpr int16_t TFE_ICREATE_OPEN = 1906;
constexpr int16_t TFE_ICREATE_HEADER = 1907;
constexpr int16_t TFE_ICREATE_ROOT = 1908;
constexpr int16_t TFE_ICREATE_CLOSE2 = 1909;
constexpr int16_t TFE_IDELKEY_HANDLE = 2000;
constexpr int16_t TFE_IDELKEY_EMPTY = 2001;     // the operation returns 0
constexpr int16_t TFE_IFIND_HANDLE = 2100;
constexpr int16_t TFE_IFIND_EMPTY = 2101;
constexpr int16_t TFE_IFIND_NONE = 2103;
constexpr int16_t TFE_IFIRST_HANDLE = 2200;
constexpr int16_t TFE_IFIRST_EMPTY = 2201;      // TFIFIRST, TFINEXT; they return 0
constexpr int16_t TFE_INEXT_HANDLE = 2202;
constexpr int16_t TFE_ILAST_HANDLE = 2300;
constexpr int16_t TFE_ILAST_EMPTY = 2301;       // TFILAST, TFIPREV; they return 0
constexpr int16_t TFE_IPREV_HANDLE = 2302;
constexpr int16_t TFE_IOPEN_SLOT = 2500;
constexpr int16_t TFE_IOPEN_OPEN = 2501;
constexpr int16_t TFE_IOPEN_READ = 2502;
constexpr int16_t TFE_ICLOSE_HANDLE = 2503;
constexpr int16_t TFE_ICLOSE_FLUSH = 2504;
constexpr int16_t TFE_ICLOSE_READ = 2505;
constexpr int16_t TFE_ICLOSE_WRITE = 2506;
constexpr int16_t TFE_ICLOSE_CLOSE = 2507;
constexpr int16_t TFE_IFLUSH_HANDLE = 2508;
constexpr int16_t TFE_IFLUSH_WRITE = 2509;
constexpr int16_t TFE_IPUT_HANDLE = 2600;
constexpr int16_t TFE_IPUT_RECNO = 2601;
constexpr int16_t TFE_IPUT_SPLITMEM = 2602;
constexpr int16_t TFE_IPUT_WRITENEW = 2603;
constexpr int16_t TFE_IPUT_WRITEOLD = 2604;
constexpr int16_t TFE_IPUT_ROOTMEM = 2605;
constexpr int16_t TFE_IPUT_READ = 2606;
constexpr int16_t TFE_ICHECK_HANDLE = 2700;     // TFICHECK: not an open index
constexpr int16_t TFE_ICHECK_READ = 2701;       // a node could not be read
constexpr int16_t TFE_ICHECK_COUNT = 2711;      // invariant I1 (db/tfnode.h) broken
constexpr int16_t TFE_ICHECK_KIND = 2712;       // I2
constexpr int16_t TFE_ICHECK_ORDER = 2713;      // I3
constexpr int16_t TFE_ICHECK_CARRIED = 2714;    // I4
constexpr int16_t TFE_ICHECK_BLOCKS = 2715;     // I5
constexpr int16_t TFE_NODE_WRITE = 3000;        // node cache
constexpr int16_t TFE_NODE_MEMORY = 3001;
constexpr int16_t TFE_NODE_READ = 3002;

// Sessions and the journal (db/tfsession.h).
constexpr int16_t TFE_SESSION_BUSY = 5000;      // another program holds the data files
constexpr int16_t TFE_SESSION_LOCKFILE = 5001;  // the lock file cannot be opened
constexpr int16_t TFE_SESSION_STATE = 5002;     // begun twice, or committed without a begin
constexpr int16_t TFE_JOURNAL_WRITE = 5003;     // the journal cannot be written
constexpr int16_t TFE_JOURNAL_SYNC = 5004;      // the journal cannot be synced
constexpr int16_t TFE_JOURNAL_READ = 5005;      // a journal left behind cannot be read
constexpr int16_t TFE_JOURNAL_DAMAGED = 5006;   // a journal left behind is damaged
constexpr int16_t TFE_JOURNAL_UNDO = 5007;      // a file could not be put back from the journal
constexpr int16_t TFE_SESSION_SYNC = 5008;      // a data file cannot be synced at commit
constexpr int16_t TFE_SESSION_ORIGINAL = 5009;  // original bytes cannot be read for the journal
constexpr int16_t TFE_JOURNAL_ROLLEDBACK = 5010; // logged, not an error: a journal left behind was undone
constexpr int16_t TFE_JOURNAL_FOREIGN = 5011;   // another user's journal names a directory not theirs

// Form images.
constexpr int16_t TFE_REC2FORM_HANDLE = 4000;
constexpr int16_t TFE_FORM2REC_HANDLE = 4001;
