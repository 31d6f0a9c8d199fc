/*
 * Backs the views' text fields and checks any record by its type: a compile-time table holds one
 * reader per view, indexed by type.
 */
#include "commands/RecordViews.h"

#include <cstring>
#include <string_view>

#include "platform/CodePage.h"

namespace record_field {

// Length up to the first NUL; n when the field has none, which Text::Load refuses as damaged.
size_t TextLength(const uint8_t* field, size_t n) {
    const void* end = std::memchr(field, 0, n);
    return end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - field) : n;
}

void StoreText(uint8_t* field, size_t n, const std::string& text) {
    // At most n - 1 bytes are kept, so the zero fill always leaves a NUL.
    const size_t length = platform::Cp949CutLength(std::string_view(text), n - 1);
    std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, n - length);
}

}  // namespace record_field

namespace {

template <class V>
bool ReadAs(const CGameCommand& record) {
    V view;
    return ReadRecord(record, view);
}

template <size_t... I>
constexpr std::array<bool (*)(const CGameCommand&), sizeof...(I)> Readers(std::index_sequence<I...>) {
    return {&ReadAs<std::tuple_element_t<I, RecordViews>>...};
}

constexpr auto kReaders = Readers(std::make_index_sequence<kGameCommandTypes>{});

}  // namespace

bool ValidRecord(const CGameCommand& record) {
    // The type is checked first so that no type byte indexes past the table.
    return record.Type() < kGameCommandTypes && kReaders[record.Type()](record);
}
