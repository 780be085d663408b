// A GPX 1.1 file written point by point that is valid GPX after every point. The writer keeps
// the closing tags after the last point; each new point is written over them together with
// closing tags of its own, in one write, so a kill at any moment leaves a file that holds every
// point written and closes every element. Waypoints come first (the schema wants them before
// the tracks), then tracks of segments of points.
// Files: a user-named path may replace a regular file and is written through links; on a device
// or pipe nothing can be written over, so the closing tags come only with finish(). A file is
// never removed. Failures throw ChannelError with the program's numbers (61: the disk is full);
// a write that the disk took only in part is taken back, so the file stays valid up to the last
// whole point.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

#include "fix/fix_report.h"

namespace orbiline {

class GpxTrackWriter {
  public:
    // every_point: each point reaches the operating system as it is added; batched: points are
    // gathered and written in large blocks (for converting whole files).
    enum class Flush { every_point, batched };

    GpxTrackWriter() = default;
    ~GpxTrackWriter();
    GpxTrackWriter(const GpxTrackWriter&) = delete;
    GpxTrackWriter& operator=(const GpxTrackWriter&) = delete;

    // Creates or replaces path and writes the opening of the document.
    void open(const std::string& path, Flush flush, std::string_view creator);
    // Writes to a descriptor the caller owns (standard output).
    void open_descriptor(int fd, Flush flush, std::string_view creator);
    bool is_open() const { return fd_ >= 0; }

    // A waypoint; only before the first track.
    void add_waypoint(const FixReport& fix, std::string_view name, std::string_view desc);
    // Ends the track being written, if any, and starts one.
    void begin_track(std::string_view name, std::string_view desc);
    // A point of the current segment; starts a segment (and a track) when none is open.
    void add_point(const FixReport& fix, std::string_view desc = {});
    // Gives the last point written this description instead of its own; false when that point
    // cannot be written again (there is none, or the output cannot be written over).
    bool rewrite_last_point_desc(std::string_view desc);
    std::string_view last_point_desc() const { return last_desc_; }
    // Writes the last point again from fix (a later word on the same epoch), keeping its desc;
    // false when it cannot be written again (as above) or fix has no position for a point.
    bool replace_last_point(const FixReport& fix);
    // True when the last point can be written again: a regular file written point by point.
    bool points_replaceable() const {
        return is_open() && seekable_ && flush_ == Flush::every_point;
    }
    // Ends the segment: the next point starts a new one.
    void end_segment();
    // Writes what is gathered and the closing tags, and closes the file.
    void finish();
    // Closes the file without writing anything more, after a write that failed: what the file
    // holds stays as it is.
    void abandon();
    std::size_t points() const { return points_; }

  private:
    // What an operation changes, kept so that a failed write leaves the writer as it was and the
    // operation can be run again (take_back has put the file back as it was).
    struct Saved {
        std::string unsent, written_tail, last_head, last_rest, last_desc, last_text, after_point;
        off_t body_end = 0, last_point_at = -1;
        bool in_track = false, in_segment = false;
        std::size_t points = 0;
    };
    template <class Op>
    void all_or_nothing(Op op);
    void append_point(const FixReport& fix, std::string_view desc);
    void rewrite_last_point(std::string_view desc);
    void start(std::string_view creator, Flush mode);
    std::string_view tail() const;
    void flush();
    void write_at_end(std::string_view data);
    void take_back();

    int fd_ = -1;
    bool own_fd_ = false;
    bool seekable_ = false;
    Flush flush_ = Flush::every_point;
    bool in_track_ = false, in_segment_ = false;
    std::string unsent_;        // body not written yet
    std::string written_tail_;  // what the file holds after the body (the closing tags)
    off_t body_end_ = 0;        // where the unsent body begins in the file
    off_t last_point_at_ = -1;  // where the last point begins; -1: not in the file or none
    std::string last_head_, last_rest_, last_desc_;  // the last point, around its desc
    std::string last_text_;  // the last point as the file holds it, with blanks after it
    std::string scratch_old_, scratch_new_, scratch_desc_;  // for writing the last point again
    std::string after_point_;  // what the file holds between the last point and written_tail_
    std::size_t points_ = 0;
    Saved saved_;
};

}  // namespace orbiline
