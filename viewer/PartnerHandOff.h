#pragma once
// Requests of a partner program: it fills the shared block "TORVEK_PARAMFILE"
// with paths and options and sends the operation number on the viewer's local
// channel; the viewer runs the operation on its own data (clear, read points and
// outlines, automatic outline, TIN, mesh, mesh volumes), writes result files
// beside the partner's base name, puts a result code and message into the block,
// points the document at the result and answers on the channel.
//
// The block is checked before anything is read from it: it must hold the fixed
// part and every further path it announces (at most PARTNER_MAX_FURTHER), and
// every path must end within its field (511 bytes and the NUL: the longest path
// a partner can hand over), and its width, tolerance, pitch and volume tolerance
// must be finite numbers. One request runs at a time; one arriving meanwhile
// is answered busy.

#include "platform/user/WinUser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr UINT WM_PARTNER_HANDOFF = WM_USER + 100;
// The partner channel has something to read (wParam: its descriptor).
constexpr UINT WM_PARTNER_READY = WM_APP + 100;
constexpr char PARTNER_MAPPING_NAME[] = "TORVEK_PARAMFILE";
constexpr char PARTNER_CHANNEL_NAME[] = "vistola-partner";

// ---- The block (little-endian int32, IEEE doubles, NUL-terminated CP932 paths) ---------------

constexpr size_t PB_VERSION = 0;
constexpr size_t PB_READ_MAIN = 8;
constexpr size_t PB_FURTHER_COUNT = 12;
constexpr size_t PB_SWAP_XY = 16;
constexpr size_t PB_DUP_RULE = 20;
constexpr size_t PB_WIDTH_UNIT = 24;
constexpr size_t PB_DECIMALS = 28;
constexpr size_t PB_DELETE_UNUSED = 32;
constexpr size_t PB_SKIP_MESH = 36;
constexpr size_t PB_KEEP_OUTLINE = 40;
constexpr size_t PB_RESULT = 60;
constexpr size_t PB_WIDTH = 64;
constexpr size_t PB_TOLERANCE = 72;
constexpr size_t PB_PITCH = 80;
constexpr size_t PB_VOLUME_ZERO = 88;
constexpr size_t PB_CUT = 128;
constexpr size_t PB_FILL = 136;
constexpr size_t PB_MESSAGE = 256;
constexpr size_t PB_BASE = 768;
constexpr size_t PB_MAIN_INPUT = 1280;
constexpr size_t PB_MESH1 = 2304;
constexpr size_t PB_MESH2 = 2816;
constexpr size_t PB_FURTHER = 3328;
constexpr size_t PARTNER_PATH_FIELD = 512;
constexpr size_t PARTNER_BLOCK_BYTES = PB_FURTHER;   // the fixed part
constexpr int32_t PARTNER_MAX_FURTHER = 12;
constexpr size_t PARTNER_MESSAGE_BYTES = 33;          // with the NUL
constexpr int32_t PARTNER_BLOCK_VERSION = 103;

// Result codes at PB_RESULT.
constexpr int32_t PARTNER_DONE_TOOLBAR = 103;
constexpr int32_t PARTNER_WRONG_VERSION = 99;
constexpr int32_t PARTNER_BAD_BLOCK = 98;             // a block the checks refused
constexpr int32_t PARTNER_RESULT_NOT_WRITTEN = 94;    // a result file could not be written
constexpr int32_t PARTNER_FILE_BROKEN = 96;
constexpr int32_t PARTNER_TIN_FAILED = 93;
constexpr int32_t PARTNER_NO_DATA = 92;
constexpr int32_t PARTNER_NO_OUTLINE_DATA = 91;
constexpr int32_t PARTNER_OUTLINE_FAILED = 90;
constexpr int32_t PARTNER_VOLUMES_DONE = 7;

// Answers on the channel.
constexpr int32_t PARTNER_ANSWER_DONE = 0;
constexpr int32_t PARTNER_ANSWER_REFUSED = -1;        // no usable block: nothing was run
constexpr int32_t PARTNER_ANSWER_BUSY = -2;           // a request was running

// What a checked block asks for.
struct stPartnerRequest {
    int32_t version = 0;
    int32_t readMain = 0;
    int32_t swapXY = 0;
    int32_t dupRule = 0;          // as the block: 0 keep highest, else lowest
    int32_t widthIsLength = 0;
    int32_t decimals = 0;
    int32_t deleteUnused = 0;
    int32_t skipMesh = 0;
    int32_t keepOutline = 0;
    double width = 0, tolerance = 0, pitch = 0, volumeZero = 0;
    std::string base, mainInput, mesh1, mesh2;
    std::vector<std::string> further;
};

// Checks a block of size bytes and reads it. True when usable; else *reason
// says why (for the message) and nothing may be run.
bool ReadPartnerBlock(const uint8_t* block, size_t size, stPartnerRequest* request, const char** reason);

// What an operation leaves for the block.
struct stPartnerOutcome {
    bool codeSet = false;         // the code below replaces the partner's
    int32_t code = 0;
    bool failed = false;          // an error of the table: its message stands, no "正常終了"
    const char* message = nullptr;
    bool volumes = false;         // cut and fill below go to the block
    double cut = 0, fill = 0;
    char tempOutline[MAX_PATH] = "";   // the temporary outline copy, deleted at the end
};

// Runs operation op of a checked request on the document's data; resultPath
// (MAX_PATH bytes) holds base + ".RND" or is empty, and is changed as the operation
// says. Operation 0 calls showToolbar when given.
void RunPartnerOperation(int32_t op, const stPartnerRequest& request, char* resultPath, stPartnerOutcome* out,
                         void (*showToolbar)() = nullptr);

// The whole request on the named block: maps it, checks it, runs the operation,
// writes code and message back and recomputes the extents. resultPath as above.
// Returns the channel answer.
int32_t RunPartnerHandOff(int32_t op, char* resultPath);

// The request as the main window handles it: RunPartnerHandOff, then the
// document (title "未設定" without a result, else its path and the work folder).
int32_t HandlePartnerHandOff(int32_t op);

// The viewer's side of the channel: listens, and on each poll runs the
// requests that arrived and answers them.
class CLocalChannel;
class CPartnerListener {
public:
    CPartnerListener();
    ~CPartnerListener();
    bool Start(const char* name = PARTNER_CHANNEL_NAME);
    // Has msg posted to hwnd when the channel has something to read, in place
    // of a polling timer; each Poll sets the watch again. False when the
    // window system cannot watch (the owner polls on a timer then).
    bool Watch(HWND hwnd, UINT msg);
    // Runs every complete request; the number run.
    int Poll();

private:
    // Watches what the channel waits on now, and no descriptor it let go.
    bool Rewatch();
    void Unwatch();

    CLocalChannel* m_channel;
    HWND m_watchWindow = nullptr;
    UINT m_watchMessage = 0;
    std::vector<int> m_watched;
};
