#include "sources/json_object.h"

#include <simdjson.h>

#include <new>

namespace orbiline {

static_assert(JsonObjectCheck::kPadding >= simdjson::SIMDJSON_PADDING);

struct JsonObjectCheck::Parser {
    simdjson::dom::parser parser;
};

JsonObjectCheck::JsonObjectCheck(std::size_t max_chars) : parser_(std::make_unique<Parser>()) {
    // The parser sizes its document to the first text it reads and grows it for a longer one;
    // made for the longest at once, it never allocates again.
    if (parser_->parser.allocate(max_chars) != simdjson::SUCCESS ||
        parser_->parser.doc.allocate(max_chars) != simdjson::SUCCESS)
        throw std::bad_alloc();
}

JsonObjectCheck::~JsonObjectCheck() = default;
JsonObjectCheck::JsonObjectCheck(JsonObjectCheck&&) noexcept = default;
JsonObjectCheck& JsonObjectCheck::operator=(JsonObjectCheck&&) noexcept = default;

bool JsonObjectCheck::is_one_object(const char* text, std::size_t size) {
    simdjson::dom::element root;
    if (parser_->parser.parse(text, size, false).get(root) != simdjson::SUCCESS) return false;
    return root.is_object();
}

}  // namespace orbiline
