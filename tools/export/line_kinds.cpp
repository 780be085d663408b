#include "export/line_kinds.h"

#include "control/sentence.h"
#include "recording/gpx_recording.h"
#include "sources/gpsd.h"
#include "sources/gpsd_source.h"
#include "sources/nmea.h"
#include "sources/receiver_report.h"

namespace orbiline {

namespace {

// The receiver's own sentence: one fix per sentence.
class ReceiverLines final : public LineKind {
  public:
    ReceiverLines(const DatumService& datum, ReportUse use) : datum_(datum), use_(use) {}
    bool claims(std::string_view line) const override { return is_receiver_sentence(line); }
    DecodedFix take(std::string_view line) override {
        cut_fields(line, fields_);
        receiver_report(fields_, datum_, report_, use_);
        if (report_.datum != ReportDatum::unknown) return {&report_.fix, {}};
        if (note_letter_ != report_.datum_letter) {
            note_letter_ = report_.datum_letter;
            note_ = unconverted_datum_note(note_letter_);
        }
        return {&report_.fix, note_};
    }

  private:
    const DatumService& datum_;
    ReportUse use_;
    SentenceFields fields_;
    ReceiverReport report_;
    char note_letter_ = 0;
    std::string note_;
};

// NMEA 0183: the sentences of one epoch make one fix, in WGS-84 already.
class NmeaLines final : public LineKind {
  public:
    bool claims(std::string_view line) const override { return is_nmea_sentence(line); }
    DecodedFix take(std::string_view line) override {
        if (decoder_.take_line(line, fix_) != NmeaDecoder::Outcome::epoch_complete) return {};
        return {&fix_, {}};
    }
    DecodedFix more() override {
        if (!decoder_.take_pending(fix_)) return {};
        return {&fix_, {}};
    }
    DecodedFix finish() override {
        if (!decoder_.finish(fix_)) return {};
        return {&fix_, {}};
    }
    void reset() override { decoder_ = NmeaDecoder{}; }

  private:
    NmeaDecoder decoder_;
    FixReport fix_;
};

// gpsd's watch-mode JSON (the program's own gpsd log, a gpspipe -w recording): an epoch (one
// time) is one fix, gpsd's last word on it with a position (its last TPV, with the satellites and
// DOPs of the SKY before that), handed back once a TPV of another time begins the next epoch.
class GpsdLines final : public LineKind {
  public:
    bool claims(std::string_view line) const override { return is_gpsd_line(line); }
    DecodedFix take(std::string_view line) override {
        if (!decoder_.take_line(line, tpv_)) return {};
        if (decoder_.refines_epoch()) {
            if (tpv_.has_position || !epoch_.has_position) epoch_ = tpv_;
            return {};
        }
        const bool ended = open_;
        open_ = true;
        done_ = epoch_;
        epoch_ = tpv_;
        return ended ? DecodedFix{&done_, {}} : DecodedFix{};
    }
    DecodedFix finish() override {
        if (!open_) return {};
        open_ = false;
        return {&epoch_, {}};
    }
    void reset() override {
        decoder_ = GpsdDecoder{};
        open_ = false;
    }

  private:
    GpsdDecoder decoder_;
    FixReport tpv_, epoch_, done_;
    bool open_ = false;  // epoch_ holds an epoch not handed back yet
};

}  // namespace

std::vector<std::unique_ptr<LineKind>> make_line_kinds(const DatumService& datum, ReportUse use) {
    std::vector<std::unique_ptr<LineKind>> kinds;
    kinds.push_back(std::make_unique<ReceiverLines>(datum, use));
    kinds.push_back(std::make_unique<NmeaLines>());
    kinds.push_back(std::make_unique<GpsdLines>());
    return kinds;
}

}  // namespace orbiline
