#pragma once

// Records as tables of fields: one table per record gives the keys in declaration order, how
// each field is read and written, and the default of an optional key. The generic reader and
// writer below implement the JSON forms every record shares:
//   writing: {"key":value,...} in table order, no white space;
//   reading: an object (keys matched byte for byte, unknown keys skipped whatever they hold,
//            "duplicate field `k`", absent optional keys take their default, else
//            "missing field `k`" for the first absent required key in table order), or an
//            array of every value in table order ("invalid length N, expected struct X with
//            K elements" when it is shorter or longer).
//
// A table for a record R:
//   constexpr JsonField<R> kFields[] = {
//       json_field<&R::name>("name"),                  // required key
//       json_optional_field<&R::note>("note"),         // absent: value-initialised (0, "", null)
//       json_optional_field<&R::level, 1u>("level"),   // absent: the given value
//   };
// Member types need json_read_into / json_write_value overloads (records/json_reader.hpp,
// records/json_writer.hpp, and records/json.hpp for the nested records).

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "records/json_reader.hpp"
#include "records/json_writer.hpp"

namespace kivoro {

template <class R>
struct JsonField {
    std::string_view name;
    JsonStatus (*read)(JsonReader&, R&);
    void (*write)(std::string&, const R&);
    void (*set_default)(R&);  // nullptr: the key is required
};

template <class M>
struct JsonMember;

template <class R, class V>
struct JsonMember<V R::*> {
    using Record = R;
    using Value = V;
};

template <auto Member>
constexpr JsonField<typename JsonMember<decltype(Member)>::Record> json_field(
    std::string_view name) {
    using R = typename JsonMember<decltype(Member)>::Record;
    return {name, [](JsonReader& r, R& record) { return json_read_into(r, record.*Member); },
            [](std::string& out, const R& record) { json_write_value(out, record.*Member); },
            nullptr};
}

template <auto Member>
constexpr JsonField<typename JsonMember<decltype(Member)>::Record> json_optional_field(
    std::string_view name) {
    using R = typename JsonMember<decltype(Member)>::Record;
    using V = typename JsonMember<decltype(Member)>::Value;
    JsonField<R> field = json_field<Member>(name);
    field.set_default = [](R& record) { record.*Member = V{}; };
    return field;
}

template <auto Member, auto Default>
constexpr JsonField<typename JsonMember<decltype(Member)>::Record> json_optional_field(
    std::string_view name) {
    using R = typename JsonMember<decltype(Member)>::Record;
    using V = typename JsonMember<decltype(Member)>::Value;
    JsonField<R> field = json_field<Member>(name);
    field.set_default = [](R& record) { record.*Member = static_cast<V>(Default); };
    return field;
}

// Appends the record as one JSON object.
template <class R>
void json_write_struct(std::string& out, const R& record,
                       std::type_identity_t<std::span<const JsonField<R>>> fields) {
    out += '{';
    bool first = true;
    for (const JsonField<R>& field : fields) {
        if (!first) out += ',';
        first = false;
        write_json_string(out, field.name);
        out += ':';
        field.write(out, record);
    }
    out += '}';
}

// Reads the record in object or array form into `record`; on failure `record` is partly
// written and must be dropped. `struct_name` is the name in messages ("AppConfig").
template <class R>
JsonStatus json_read_struct(JsonReader& r, R& record,
                            std::type_identity_t<std::span<const JsonField<R>>> fields,
                            std::string_view struct_name) {
    Result<char> open = json_enter_record(r, struct_name);
    if (!open.ok()) return fail(open.error());

    if (open.value() == '[') {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            Result<bool> more = json_array_next(r, i == 0);
            if (!more.ok()) return fail(more.error());
            if (!more.value()) return fail(json_invalid_length(i, struct_name, fields.size()));
            JsonStatus status = fields[i].read(r, record);
            if (!status.ok()) return status;
        }
        std::size_t count = fields.size();
        for (;; ++count) {
            Result<bool> more = json_array_next(r, fields.empty() && count == 0);
            if (!more.ok()) return fail(more.error());
            if (!more.value()) break;
            JsonStatus status = json_skip_value(r);
            if (!status.ok()) return status;
        }
        if (count != fields.size()) {
            return fail(json_invalid_length(count, struct_name, fields.size()));
        }
        return {};
    }

    std::vector<bool> seen(fields.size(), false);
    for (bool first = true;; first = false) {
        Result<std::optional<std::string>> key = json_object_next_key(r, first);
        if (!key.ok()) return fail(key.error());
        if (!key.value()) break;
        const std::string& name = *key.value();
        std::size_t index = fields.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name) {
                index = i;
                break;
            }
        }
        if (index < fields.size() && seen[index]) {
            return fail("duplicate field `" + name + "`");
        }
        JsonStatus colon = json_expect_colon(r);
        if (!colon.ok()) return colon;
        JsonStatus status =
            index < fields.size() ? fields[index].read(r, record) : json_skip_value(r);
        if (!status.ok()) return status;
        if (index < fields.size()) seen[index] = true;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (seen[i]) continue;
        if (fields[i].set_default == nullptr) {
            return fail("missing field `" + std::string(fields[i].name) + "`");
        }
        fields[i].set_default(record);
    }
    return {};
}

// A record's JSON form: specialise JsonForm<R> with the name used in messages and the table:
//   template <> struct JsonForm<R> {
//       static constexpr std::string_view name = "R";
//       static constexpr JsonField<R> fields[] = {...};
//   };
// The one table then drives writing, reading and nesting of R.
template <class R>
struct JsonForm;

template <class R>
concept JsonRecord = requires {
    JsonForm<R>::name;
    JsonForm<R>::fields;
};

template <JsonRecord R>
void json_write_value(std::string& out, const R& record) {
    json_write_struct(out, record, JsonForm<R>::fields);
}

template <JsonRecord R>
JsonStatus json_read_into(JsonReader& r, R& record) {
    return json_read_struct(r, record, JsonForm<R>::fields, JsonForm<R>::name);
}

// The JSON text of any value with a json_write_value overload.
template <class T>
std::string json_text(const T& value) {
    std::string out;
    json_write_value(out, value);
    return out;
}

template <JsonRecord R>
std::string to_json(const R& record) {
    return json_text(record);
}

}  // namespace kivoro
