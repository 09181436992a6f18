// Motion blur in one pass: per value of the accumulation a, within the
// scissor box and through the colour mask,
//   a = round(a * keep + decode(byte) * add * 32767), held within 16 bits,
//   byte = encode(a / 32767),
// where decode and encode are the window's conversions (the sRGB curve or
// linear for the colour, linear or a constant 1 for alpha), by tables. The
// walk is split by rows over a few threads. The window is read once with
// glReadPixels and written once by a texture upload and a 1:1 NEAREST blit,
// so no depth, stencil or fragment state takes part; the texture holds the
// rows top first and the blit turns them over. The accumulation follows
// g_windowWidth x g_windowHeight and starts from zeros at a new size, as a
// freshly made GL buffer reads; the clear, the seed and the blur are where
// the callers put them.
#define GL_GLEXT_PROTOTYPES 1
#include "effects/motion_blur.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "effects/fast_path_needs.h"
#include "platform/platform_state.h"

namespace {

constexpr float kAccumulationOne = 32767.0f;
constexpr int16_t kClearAlpha = 32767;  // 1.0 as the clear stores it
constexpr int kMaxBlurThreads = 8;      // the calling thread included
constexpr int kRowsPerThreadMin = 32;

enum ChannelKind { kColourChannel = 0, kAlphaChannel = 1 };

// The window's byte <-> float conversions, as tables.
struct Conversions {
    float unpack[2][256];
    uint8_t repack[2][256];  // pack(unpack(byte)): what a masked channel gets
    uint8_t pack[2][65536];  // accumulation value (as unsigned 16 bits) -> byte
};

struct Rect {
    int x, y, width, height;
};

// One call's pass over the rows of rect.
struct Pass {
    Rect rect;
    int stride;  // accumulation values per row
    int16_t* accumulation;
    const uint8_t* colour;
    uint8_t* result;
    float keep;
    int16_t added[2][256];
    const Conversions* conversions;
};

// Threads that take slices of rows; the caller runs the first slice itself.
// They live as long as the process: joining them at exit would wait for
// threads that a forked child (a death test) does not have.
class RowWorkers {
  public:
    RowWorkers();
    void run(int rows, const std::function<void(int, int)>& job);

  private:
    void work(int slice);
    void runSlice(int slice);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    int threadCount_ = 0;
    const std::function<void(int, int)>* job_ = nullptr;
    int rows_ = 0;
    int slices_ = 1;
    unsigned generation_ = 0;
    int pending_ = 0;
};

// What the window transfers change and put back.
struct TransferState {
    GLint texture = 0;
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool scissor = false;
    bool srgbWrites = false;
};

struct BlurState {
    int width = 0;
    int height = 0;
    std::vector<int16_t> accumulation;
    std::vector<uint8_t> colour;
    std::vector<uint8_t> result;
    bool formatKnown = false;
    bool alpha = false;
    bool srgb = false;
    std::unique_ptr<Conversions> conversions;
    RowWorkers* workers = nullptr;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int textureWidth = 0;
    int textureHeight = 0;
};

BlurState s_blur;

uint8_t floatToUnorm8(float value);
float unorm8ToFloat(int value) {
    return static_cast<float>(value) * (1.0f / 255.0f);
}
void buildConversions(bool srgb, bool alpha, Conversions* conversions);
void matchWindowSize();
Rect affectedRect();
TransferState beginTransfers();
void endTransfers(const TransferState& state);
void ensureTransferTarget();
void readWindow(const Rect& rect, const TransferState& state, uint8_t* rgba);
void writeWindow(const Rect& rect, const TransferState& state, const uint8_t* bgra);
template <bool kMultiply, bool kAdd, bool kAlpha>
void accumulateRows(const Pass& pass, int first, int end);
void applyColourMask(const Pass& pass, const GLboolean mask[4]);

// Alpha is kept only where the window has it: nothing reads it back otherwise.
template <bool kMultiply, bool kAdd>
std::function<void(int, int)> rowsJob(const Pass& pass, bool alpha) {
    if (alpha) {
        return [&pass](int first, int end) {
            accumulateRows<kMultiply, kAdd, true>(pass, first, end);
        };
    }
    return
        [&pass](int first, int end) { accumulateRows<kMultiply, kAdd, false>(pass, first, end); };
}

}  // namespace

void clearMotionBlur() {
    if (!g_fastPaths.cpuMotionBlur) {
        glClearAccum(0, 0, 0, 1);
        glClear(GL_ACCUM_BUFFER_BIT);
        return;
    }
    matchWindowSize();
    const Rect rect = affectedRect();
    for (int row = rect.y; row < rect.y + rect.height; ++row) {
        int16_t* values =
            &s_blur.accumulation[(static_cast<size_t>(row) * s_blur.width + rect.x) * 4];
        for (int i = 0; i < rect.width; ++i) {
            values[i * 4 + 0] = 0;
            values[i * 4 + 1] = 0;
            values[i * 4 + 2] = 0;
            values[i * 4 + 3] = kClearAlpha;
        }
    }
}

void accumulateMotionBlur(float keep, float add) {
    if (!g_fastPaths.cpuMotionBlur) {
        glAccum(GL_MULT, keep);
        glAccum(GL_ACCUM, add);
        glAccum(GL_RETURN, 1.0f);
        return;
    }
    beginFastPathCheck();
    matchWindowSize();
    const Rect rect = affectedRect();
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (!s_blur.formatKnown) {
        GLint alphaBits = 0;
        GLint encoding = GL_LINEAR;
        glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                              GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING, &encoding);
        s_blur.conversions = std::make_unique<Conversions>();
        s_blur.alpha = alphaBits > 0;
        s_blur.srgb = encoding == GL_SRGB;
        buildConversions(s_blur.srgb, s_blur.alpha, s_blur.conversions.get());
        if (s_blur.workers == nullptr)
            s_blur.workers = new RowWorkers();
        s_blur.formatKnown = true;
    }

    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    const bool masking = !(mask[0] && mask[1] && mask[2] && mask[3]);
    const bool multiply = keep != 1.0f;
    const bool adding = add != 0.0f;

    const size_t bytes = static_cast<size_t>(rect.width) * rect.height * 4;
    s_blur.colour.resize(bytes);
    s_blur.result.resize(bytes);
    const TransferState state = beginTransfers();
    if (adding || masking)
        readWindow(rect, state, s_blur.colour.data());

    Pass pass;
    pass.rect = rect;
    pass.stride = s_blur.width * 4;
    pass.accumulation = s_blur.accumulation.data();
    pass.colour = s_blur.colour.data();
    pass.result = s_blur.result.data();
    pass.keep = keep;
    pass.conversions = s_blur.conversions.get();
    const float scale = add * kAccumulationOne;
    for (int kind = 0; kind < 2; ++kind) {
        for (int byte = 0; byte < 256; ++byte) {
            const float scaled = pass.conversions->unpack[kind][byte] * scale;
            pass.added[kind][byte] = static_cast<int16_t>(std::lround(scaled));
        }
    }

    std::function<void(int, int)> job;
    if (multiply && adding) {
        job = rowsJob<true, true>(pass, s_blur.alpha);
    } else if (multiply) {
        job = rowsJob<true, false>(pass, s_blur.alpha);
    } else if (adding) {
        job = rowsJob<false, true>(pass, s_blur.alpha);
    } else {
        job = rowsJob<false, false>(pass, s_blur.alpha);
    }
    s_blur.workers->run(rect.height, job);
    if (masking)
        applyColourMask(pass, mask);
    writeWindow(rect, state, s_blur.result.data());
    endTransfers(state);
    checkFastPathErrors("the motion blur");
}

MotionBlurAccumulation motionBlurAccumulation() {
    return {s_blur.width, s_blur.height, &s_blur.accumulation};
}

namespace {

RowWorkers::RowWorkers() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int count = std::min<int>(kMaxBlurThreads, static_cast<int>(cores));
    for (int slice = 1; slice < count; ++slice)
        std::thread(&RowWorkers::work, this, slice).detach();
    threadCount_ = count - 1;
}

void RowWorkers::run(int rows, const std::function<void(int, int)>& job) {
    const int wanted = std::max(1, rows / kRowsPerThreadMin);
    const int slices = std::min(threadCount_ + 1, wanted);
    if (slices == 1) {
        job(0, rows);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        rows_ = rows;
        slices_ = slices;
        pending_ = slices - 1;
        ++generation_;
    }
    wake_.notify_all();
    runSlice(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
}

void RowWorkers::work(int slice) {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this, seen] { return generation_ != seen; });
        seen = generation_;
        if (slice >= slices_)
            continue;
        lock.unlock();
        runSlice(slice);
        lock.lock();
        if (--pending_ == 0)
            done_.notify_one();
    }
}

void RowWorkers::runSlice(int slice) {
    const int per = (rows_ + slices_ - 1) / slices_;
    const int first = std::min(rows_, slice * per);
    const int end = std::min(rows_, first + per);
    if (first < end)
        (*job_)(first, end);
}

// A value in [0, 1] to the nearest byte; out of range and NaN clamp.
uint8_t floatToUnorm8(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// The sRGB curve, both ways.
float srgbByteToLinear(int byte) {
    const double c = byte / 255.0;
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

uint8_t linearToSrgbByte(float linear) {
    if (!(linear > 0.0f))
        return 0;
    if (linear >= 1.0f)
        return 255;
    const double l = linear;
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(c * 255.0));
}

void buildConversions(bool srgb, bool alpha, Conversions* conversions) {
    Conversions& c = *conversions;
    for (int byte = 0; byte < 256; ++byte) {
        c.unpack[kColourChannel][byte] = srgb ? srgbByteToLinear(byte) : unorm8ToFloat(byte);
        // A window without alpha reads it as 1.
        c.unpack[kAlphaChannel][byte] = alpha ? unorm8ToFloat(byte) : 1.0f;
    }
    const auto packColour = [srgb](float value) {
        return srgb ? linearToSrgbByte(value) : floatToUnorm8(value);
    };
    for (int byte = 0; byte < 256; ++byte) {
        c.repack[kColourChannel][byte] = packColour(c.unpack[kColourChannel][byte]);
        c.repack[kAlphaChannel][byte] = floatToUnorm8(c.unpack[kAlphaChannel][byte]);
    }
    const float scale = 1.0f / kAccumulationOne;
    for (int value = -32768; value <= 32767; ++value) {
        const float linear = static_cast<float>(value) * scale;
        const uint16_t index = static_cast<uint16_t>(value);
        c.pack[kColourChannel][index] = packColour(linear);
        c.pack[kAlphaChannel][index] = floatToUnorm8(linear);
    }
}

// The accumulation follows the window; a new size starts from zeros, as a
// freshly made GL buffer reads.
void matchWindowSize() {
    const int width = std::max(0, g_windowWidth);
    const int height = std::max(0, g_windowHeight);
    if (width == s_blur.width && height == s_blur.height)
        return;
    s_blur.width = width;
    s_blur.height = height;
    s_blur.accumulation.assign(static_cast<size_t>(width) * height * 4, 0);
}

Rect affectedRect() {
    int x0 = 0, y0 = 0, x1 = s_blur.width, y1 = s_blur.height;
    if (x1 > 0 && y1 > 0 && glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4] = {0, 0, x1, y1};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        x0 = std::max(x0, box[0]);
        y0 = std::max(y0, box[1]);
        x1 = std::min(x1, box[0] + box[2]);
        y1 = std::min(y1, box[1] + box[3]);
    }
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void setPixelStore(GLenum alignment, GLenum rowLength, GLenum skipRows, GLenum skipPixels,
                   GLenum swapBytes, GLenum lsbFirst) {
    glPixelStorei(alignment, 4);
    glPixelStorei(rowLength, 0);
    glPixelStorei(skipRows, 0);
    glPixelStorei(skipPixels, 0);
    glPixelStorei(swapBytes, GL_FALSE);
    glPixelStorei(lsbFirst, GL_FALSE);
}

// A texture as large as the window, attached to a framebuffer object. It holds
// the window's rows top first and the blit turns them over; a rasterizer that
// keeps its window top first then copies bytes instead of drawing.
void ensureTransferTarget() {
    if (s_blur.texture != 0 && s_blur.textureWidth == s_blur.width &&
        s_blur.textureHeight == s_blur.height) {
        return;
    }
    if (s_blur.texture == 0)
        glGenTextures(1, &s_blur.texture);
    if (s_blur.framebuffer == 0)
        glGenFramebuffers(1, &s_blur.framebuffer);
    glBindTexture(GL_TEXTURE_2D, s_blur.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Unsized, with the data's own order: the driver picks the matching format.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s_blur.width, s_blur.height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s_blur.framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_blur.texture,
                           0);
    s_blur.textureWidth = s_blur.width;
    s_blur.textureHeight = s_blur.height;
}

// Backup and setup of what the transfers touch; restored by endTransfers.
TransferState beginTransfers() {
    TransferState state;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &state.readFramebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &state.drawFramebuffer);
    glGetBooleanv(GL_COLOR_WRITEMASK, state.colourMask);
    state.scissor = glIsEnabled(GL_SCISSOR_TEST);
    state.srgbWrites = s_blur.srgb && glIsEnabled(GL_FRAMEBUFFER_SRGB);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    setPixelStore(GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                  GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST);
    setPixelStore(GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST);
    // The affected rectangle is already inside the scissor box; masked
    // channels already hold what the mask keeps.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (state.scissor)
        glDisable(GL_SCISSOR_TEST);
    if (state.srgbWrites)
        glDisable(GL_FRAMEBUFFER_SRGB);
    ensureTransferTarget();
    return state;
}

void endTransfers(const TransferState& state) {
    glPopClientAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(state.texture));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(state.readFramebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(state.drawFramebuffer));
    glColorMask(state.colourMask[0], state.colourMask[1], state.colourMask[2], state.colourMask[3]);
    if (state.scissor)
        glEnable(GL_SCISSOR_TEST);
    if (state.srgbWrites)
        glEnable(GL_FRAMEBUFFER_SRGB);
}

// The window's rect as it is stored, rows bottom first. Red-first order reads
// faster than blue-first from the window's format here.
void readWindow(const Rect& rect, const TransferState& state, uint8_t* rgba) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(state.readFramebuffer));
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// bgra (rows top first) into the texture, then 1:1 with GL_NEAREST into the
// window's rect: the window gets the bytes as they are, whatever the depth,
// stencil, blend or texture state.
void writeWindow(const Rect& rect, const TransferState& state, const uint8_t* bgra) {
    const int top = s_blur.height - rect.y - rect.height;
    glBindTexture(GL_TEXTURE_2D, s_blur.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, top, rect.width, rect.height, GL_BGRA,
                    GL_UNSIGNED_BYTE, bgra);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s_blur.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(state.drawFramebuffer));
    glBlitFramebuffer(rect.x, top + rect.height, rect.x + rect.width, top, rect.x, rect.y,
                      rect.x + rect.width, rect.y + rect.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

template <bool kMultiply, bool kAdd, bool kAlpha>
void accumulateRows(const Pass& pass, int first, int end) {
    const uint8_t* packColour = pass.conversions->pack[kColourChannel];
    const uint8_t* packAlpha = pass.conversions->pack[kAlphaChannel];
    const int16_t* addColour = pass.added[kColourChannel];
    const int16_t* addAlpha = pass.added[kAlphaChannel];
    const float keep = pass.keep;
    const size_t values = static_cast<size_t>(pass.rect.width) * 4;
    // One value's three steps, rounded to the nearest (the values are never
    // below zero for keep and add in [0, 1]) and held within 16 bits.
    const auto step = [keep](int16_t* a, const uint8_t* colour, const int16_t* added,
                             const uint8_t* pack, uint8_t* result) {
        int32_t value = *a;
        if (kMultiply)
            value = static_cast<int32_t>(static_cast<float>(value) * keep + 0.5f);
        if (kAdd)
            value += added[*colour];
        value = std::clamp<int32_t>(value, -32768, 32767);
        *a = static_cast<int16_t>(value);
        *result = pack[static_cast<uint16_t>(value)];
    };
    for (int row = first; row < end; ++row) {
        // The colour comes red first and bottom row first, as the
        // accumulation is kept; the result goes blue first and top row first.
        int16_t* a = pass.accumulation + static_cast<size_t>(pass.rect.y + row) * pass.stride +
                     static_cast<size_t>(pass.rect.x) * 4;
        const uint8_t* colour = pass.colour + static_cast<size_t>(row) * values;
        uint8_t* result = pass.result + static_cast<size_t>(pass.rect.height - 1 - row) * values;
        for (size_t i = 0; i < values; i += 4) {
            step(a + i, colour + i, addColour, packColour, result + i + 2);
            step(a + i + 1, colour + i + 1, addColour, packColour, result + i + 1);
            step(a + i + 2, colour + i + 2, addColour, packColour, result + i);
            // Without alpha the window has no such byte to keep.
            if (kAlpha) {
                step(a + i + 3, colour + i + 3, addAlpha, packAlpha, result + i + 3);
            } else {
                result[i + 3] = 0;
            }
        }
    }
}

void applyColourMask(const Pass& pass, const GLboolean mask[4]) {
    const int toResult[4] = {2, 1, 0, 3};  // red, green, blue, alpha in the result
    const size_t values = static_cast<size_t>(pass.rect.width) * 4;
    for (int row = 0; row < pass.rect.height; ++row) {
        const uint8_t* colour = pass.colour + static_cast<size_t>(row) * values;
        uint8_t* result = pass.result + static_cast<size_t>(pass.rect.height - 1 - row) * values;
        for (int channel = 0; channel < (s_blur.alpha ? 4 : 3); ++channel) {
            if (mask[channel])
                continue;
            const int kind = channel == 3 ? kAlphaChannel : kColourChannel;
            const uint8_t* repack = pass.conversions->repack[kind];
            for (size_t i = 0; i < values; i += 4) {
                result[i + toResult[channel]] = repack[colour[i + channel]];
            }
        }
    }
}

}  // namespace

void resetMotionBlur() {
    clearMotionBlur();
    accumulateMotionBlur(0.0f, 1.0f);
}
