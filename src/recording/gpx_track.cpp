#include "recording/gpx_track.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/errors.h"
#include "platform/file_channel.h"
#include "platform/output_file.h"
#include "recording/gpx_text.h"

namespace orbiline {

namespace {

constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::string_view kSegmentOpen = "<trkseg>\n", kSegmentEnd = "</trkseg>\n";
constexpr std::string_view kTrackEnd = "</trk>\n";

[[noreturn]] void raise_write_error(int err) {
    throw ChannelError(write_error_number(err),
                       "GPX: " + std::error_code(err, std::generic_category()).message());
}

}  // namespace

GpxTrackWriter::~GpxTrackWriter() {
    if (own_fd_ && fd_ >= 0) ::close(fd_);
}

// The file holds the opening of the document before its name stands for it (see
// open_user_output): a kill leaves the file that was there or a valid GPX file.
void GpxTrackWriter::open(const std::string& path, Flush flush, std::string_view creator) {
    check_file_name(path);
    const int fd = open_user_output(path, [&](int begun) {
        fd_ = begun;
        try {
            start(creator, flush);
        } catch (...) {
            fd_ = -1;
            unsent_.clear();
            throw;
        }
    });
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        const bool unread_pipe =
            err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
        throw ChannelError(
            open_error_number(err, OpenPurpose::Write),
            path + ": " +
                (unread_pipe ? std::string("a pipe that no one reads")
                             : std::error_code(err, std::generic_category()).message()));
    }
    own_fd_ = true;
}

void GpxTrackWriter::open_descriptor(int fd, Flush flush, std::string_view creator) {
    fd_ = fd;
    own_fd_ = false;
    start(creator, flush);
}

void GpxTrackWriter::start(std::string_view creator, Flush mode) {
    struct stat st {};
    seekable_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd_, 0, SEEK_CUR) == 0;
    flush_ = mode;
    append_gpx_header(unsent_, creator);
    flush();
}

std::string_view GpxTrackWriter::tail() const {
    if (in_segment_) return "</trkseg>\n</trk>\n</gpx>\n";
    if (in_track_) return "</trk>\n</gpx>\n";
    return kGpxEnd;
}

void GpxTrackWriter::add_waypoint(const FixReport& fix, std::string_view name,
                                  std::string_view desc) {
    if (in_track_ || !gpx_position_ok(fix)) return;
    append_point_head(unsent_, "wpt", fix);
    append_text_element(unsent_, "name", name);
    append_text_element(unsent_, "desc", desc);
    append_point_rest(unsent_, "wpt", fix);
    last_point_at_ = -1;
}

void GpxTrackWriter::begin_track(std::string_view name, std::string_view desc) {
    if (in_segment_) end_segment();
    if (in_track_) unsent_ += kTrackEnd;
    unsent_ += "<trk>";
    append_text_element(unsent_, "name", name);
    append_text_element(unsent_, "desc", desc);
    unsent_ += '\n';
    in_track_ = true;
}

template <class Op>
void GpxTrackWriter::all_or_nothing(Op op) {
    if (flush_ != Flush::every_point) {
        op();
        return;
    }
    Saved& k = saved_;  // its strings keep their storage from point to point
    k.unsent.assign(unsent_);
    k.written_tail.assign(written_tail_);
    k.last_head.assign(last_head_);
    k.last_rest.assign(last_rest_);
    k.last_desc.assign(last_desc_);
    k.last_text.assign(last_text_);
    k.after_point.assign(after_point_);
    k.body_end = body_end_;
    k.last_point_at = last_point_at_;
    k.in_track = in_track_;
    k.in_segment = in_segment_;
    k.points = points_;
    try {
        op();
    } catch (...) {
        unsent_.swap(k.unsent);
        written_tail_.swap(k.written_tail);
        last_head_.swap(k.last_head);
        last_rest_.swap(k.last_rest);
        last_desc_.swap(k.last_desc);
        last_text_.swap(k.last_text);
        after_point_.swap(k.after_point);
        body_end_ = k.body_end;
        last_point_at_ = k.last_point_at;
        in_track_ = k.in_track;
        in_segment_ = k.in_segment;
        points_ = k.points;
        throw;
    }
}

void GpxTrackWriter::add_point(const FixReport& fix, std::string_view desc) {
    if (!gpx_position_ok(fix)) return;
    all_or_nothing([&] { append_point(fix, desc); });
}

void GpxTrackWriter::append_point(const FixReport& fix, std::string_view desc) {
    if (!in_track_) begin_track({}, {});
    if (!in_segment_) {
        unsent_ += kSegmentOpen;
        in_segment_ = true;
    }
    ++points_;
    if (flush_ == Flush::batched || !seekable_) {  // never written over: formatted in place
        last_point_at_ = -1;
        append_point_head(unsent_, "trkpt", fix);
        append_text_element(unsent_, "desc", desc);
        append_point_rest(unsent_, "trkpt", fix);
    } else {
        last_head_.clear();
        append_point_head(last_head_, "trkpt", fix);
        last_rest_.clear();
        append_point_rest(last_rest_, "trkpt", fix);
        last_desc_.assign(desc);
        after_point_.clear();
        last_point_at_ = body_end_ + static_cast<off_t>(unsent_.size());
        last_text_.assign(last_head_);
        append_text_element(last_text_, "desc", desc);
        last_text_ += last_rest_;
        unsent_ += last_text_;
    }
    if (flush_ == Flush::every_point || unsent_.size() >= kBatchBytes) flush();
}

bool GpxTrackWriter::rewrite_last_point_desc(std::string_view desc) {
    if (last_point_at_ < 0 || !is_open()) return false;
    all_or_nothing([&] { rewrite_last_point(desc); });
    return true;
}

bool GpxTrackWriter::replace_last_point(const FixReport& fix) {
    if (last_point_at_ < 0 || !is_open() || !gpx_position_ok(fix)) return false;
    all_or_nothing([&] {
        last_head_.clear();
        append_point_head(last_head_, "trkpt", fix);
        last_rest_.clear();
        append_point_rest(last_rest_, "trkpt", fix);
        scratch_desc_.assign(last_desc_);
        rewrite_last_point(scratch_desc_);
    });
    return true;
}

void GpxTrackWriter::rewrite_last_point(std::string_view desc) {
    // The file holds the point, what followed it since (a segment's or track's end, written by
    // an earlier rewrite) and the closing tags; what followed and is not written yet comes after.
    // A shorter point is followed by blanks up to the file's old length, so the file never
    // shrinks and a kill at any moment leaves no old bytes after the closing tags.
    std::string& old_text = scratch_old_;  // the scratch strings keep their storage
    old_text.assign(last_text_);
    old_text += after_point_;
    old_text += written_tail_;
    std::string& text = scratch_new_;
    text.assign(last_head_);
    append_text_element(text, "desc", desc);
    text += last_rest_;
    const std::size_t new_size = text.size() + after_point_.size() + unsent_.size() + tail().size();
    if (new_size < old_text.size()) text.append(old_text.size() - new_size, ' ');
    last_text_.assign(text);
    text += after_point_;
    after_point_ += unsent_;
    unsent_.insert(0, text);
    body_end_ = last_point_at_;
    written_tail_.swap(old_text);
    last_desc_.assign(desc);
    flush();
}

void GpxTrackWriter::end_segment() {
    if (!in_segment_) return;
    unsent_ += kSegmentEnd;
    in_segment_ = false;
}

void GpxTrackWriter::finish() {
    if (!is_open()) return;
    if (!seekable_) {
        unsent_ += tail();
        write_at_end(unsent_);
        unsent_.clear();
    } else {
        flush();
    }
    const int fd = fd_;
    fd_ = -1;
    int err = 0;
    if (seekable_ && ::fdatasync(fd) != 0) err = errno;
    if (own_fd_ && ::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) raise_write_error(err);
}

void GpxTrackWriter::abandon() {
    if (own_fd_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unsent_.clear();
}

// Writes the unsent body followed by the closing tags (where the file can be written over),
// in one write at the end of the body.
void GpxTrackWriter::flush() {
    if (!seekable_) {
        if (unsent_.empty()) return;
        write_at_end(unsent_);
        unsent_.clear();
        return;
    }
    const std::size_t body = unsent_.size();
    unsent_ += tail();  // one write for the body and the closing tags
    // Where the file held more (a point written again with a shorter text), the rest becomes
    // blanks, which XML allows after the document, and is cut off once the write is done.
    const std::size_t length = unsent_.size();
    if (written_tail_.size() > length) unsent_.append(written_tail_.size() - length, ' ');
    try {
        write_at_end(unsent_);
    } catch (...) {
        unsent_.resize(body);
        throw;
    }
    if (unsent_.size() > length && ::ftruncate(fd_, body_end_ + static_cast<off_t>(length)) != 0) {
        // the blanks stay: the file is valid with them
    }
    body_end_ += static_cast<off_t>(body);
    written_tail_.assign(tail());
    unsent_.clear();
}

void GpxTrackWriter::write_at_end(std::string_view data) {
    if (seekable_ && ::lseek(fd_, body_end_, SEEK_SET) != body_end_) raise_write_error(errno);
    if (const int err = write_fully(fd_, data)) {
        take_back();
        raise_write_error(err);
    }
}

// After a write the disk took only in part: the text that was in the file from the end of the
// body on (the closing tags) goes back where it was and the file ends after it, as it was
// before the write. Those bytes were in the file already, so the disk has room for them.
void GpxTrackWriter::take_back() {
    if (!seekable_) return;
    if (::lseek(fd_, body_end_, SEEK_SET) == body_end_) write_fully(fd_, written_tail_);
    if (::ftruncate(fd_, body_end_ + static_cast<off_t>(written_tail_.size())) != 0) return;
}

}  // namespace orbiline
