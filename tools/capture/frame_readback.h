// Reading the drawn frames back for the encoder.
//
// The frames are read from the back buffer after the swap (readLastFrame of
// the show driver): under Xvfb, Mesa's software rasterizer returns black for
// front-buffer reads of a double-buffered window even when it is mapped, and
// keeps the swapped image in the back buffer. Drivers that flip buffers do
// not keep it; backBufferKeepsSwappedFrame finds out before any capture.
//
// Where the driver has pixel buffer objects, each frame is read into the next
// of a ring of them and mapped one frame later, when the read has had a frame's
// drawing to finish in; the mapped memory goes to the encoder's video thread
// as it is, and the buffer is unmapped and used again once ffmpeg has it.
// Elsewhere each frame is read at once into the next of a ring of plain
// buffers, as glReadPixels always did.
#pragma once

#include <string>
#include <vector>

class VideoEncoder;

// Swaps two known pictures and checks that the second is read back; leaves
// the back buffer cleared to black.
bool backBufferKeepsSwappedFrame(int width, int height);

// Whether the current context can read frames into pixel buffer objects:
// GL_ARB_pixel_buffer_object in the driver's extension string.
bool driverHasPixelBuffers();

class FrameReadback {
  public:
    FrameReadback() = default;
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Sets up `slots` buffers of a width x height frame, in pixel buffer
    // objects when `pixelBuffers`, else in memory.
    void start(int width, int height, int slots, bool pixelBuffers);
    bool usesPixelBuffers() const { return pixelBuffers_; }
    // The pixel format the frames are handed over in (ffmpeg's name).
    const char* pixelFormat() const { return pixelBuffers_ ? "rgba" : "rgb24"; }

    // Reads the frame just drawn and swapped; hands over to the encoder every
    // frame whose reading is done (with pixel buffers, the one before). The
    // audio of a frame must be queued before its read. False when the encoder
    // has failed.
    bool readFrame(VideoEncoder& encoder);
    // Hands over the frame still in a pixel buffer, if any.
    bool flush(VideoEncoder& encoder);
    // Waits for the encoder to have everything and frees the buffers; call
    // after the encoder's finish (or when it failed).
    void stop();

  private:
    bool reuseSlot(VideoEncoder& encoder, int slot);
    bool handOverUpTo(VideoEncoder& encoder, long long count);

    int width_ = 0;
    int height_ = 0;
    bool pixelBuffers_ = false;
    bool started_ = false;
    std::vector<unsigned int> buffers_;               // pixel buffer objects
    std::vector<bool> mapped_;                        // a buffer is mapped
    std::vector<std::vector<unsigned char>> memory_;  // without pixel buffers
    long long read_ = 0;                              // frames read so far
    long long handedOver_ = 0;                        // frames given to the encoder
};
