#pragma once
// JsonMapper: records <-> JSON text through one explicit field table per record.
//
// A record declares its JSON members once, one line per field, in declaration order:
//
//   struct PlayerDeckCard {
//       int32_t CardId = -1;
//       int32_t Level = 0;
//       std::optional<int32_t> Slot;
//       ZV_JSON_RECORD(PlayerDeckCard,
//           ZV_JSON_FIELD(CardId, "card_id"),
//           ZV_JSON_FIELD(Level, "level"),
//           ZV_JSON_OPTIONAL(Slot, "slot"))
//   };
//
//   ZV_JSON_FIELD(m, "key")     member m under "key"
//   ZV_JSON_OPTIONAL(m, "key")  the same, but left out when m is an empty std::optional
//   ZV_JSON_MEMBER(m)           member m under its own name
//
// Writing (ToJson) emits the members in table order, so the table must follow declaration order;
// the text form is JsonWriter's (compact). A non-optional empty std::optional is written as null.
// Writing fails past MaxNestingDepth levels (recursive record types).
//
// Reading (ToObject) builds a fresh value with its construction defaults and then, for each key:
// the member whose own name is exactly the key, else the first member whose JSON key is exactly the
// key; a key matching neither is skipped with its whole value, however deeply nested. Absent members
// keep their construction values; a duplicate key reads again and the last one wins. JSON null:
//   - std::optional<T> members become empty;
//   - strings, lists, maps and nested records keep the value they had (a null never replaces a
//     constructed value, so no half-built or null-holding record results);
//   - numbers, booleans and enumerations fail with "Can't assign null to an instance of type {0}"
//     unless the member is flagged optional.
// Values must have the member's kind: an integer member takes a JSON integer in its range, a
// floating member any JSON number (a float one only within float range), a string member a string,
// a boolean member true/false, an enumeration a JSON integer in the range of its underlying type
// (enumerations always travel as numbers). Anything else fails with
// "Can't assign value '{0}' (type {1}) to type {2}", an array for a non-list member with
// "Type {0} can't act as an array", an object for a non-record member with
// "Type {0} can't act as an object". Every failure is a JsonException and abandons the whole call.
//
// Value kinds: bool, signed and unsigned integers of 8 to 64 bits, float, double, enumerations,
// std::string, std::optional<T>, std::vector<T>, std::map<std::string, T> and records. Type names in
// messages: Int32, Int64, UInt64, Single, Double, Boolean, String, List<T>, the record's name, and
// for an enumeration the name given by ZV_JSON_ENUM_NAME(Type) beside it (else "Enum").

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/JsonException.h"
#include "json/JsonReader.h"
#include "json/JsonWriter.h"

namespace Zorvane::Json {

template <class C, class M>
struct JsonField {
    M C::*Member;
    std::string_view Key;   // JSON key
    std::string_view Name;  // the member's own name
    bool Optional;
};

template <class C, class M>
constexpr JsonField<C, M> MakeJsonField(M C::*member, std::string_view key, std::string_view name, bool optional) {
    return JsonField<C, M>{member, key, name, optional};
}

#define ZV_JSON_RECORD(Type, ...)                                                  \
    using JsonSelf_ = Type;                                                        \
    static constexpr std::string_view JsonTypeName() { return #Type; }             \
    static constexpr auto JsonFields() { return std::make_tuple(__VA_ARGS__); }

#define ZV_JSON_FIELD(m, key) ::Zorvane::Json::MakeJsonField(&JsonSelf_::m, key, #m, false)
#define ZV_JSON_OPTIONAL(m, key) ::Zorvane::Json::MakeJsonField(&JsonSelf_::m, key, #m, true)
#define ZV_JSON_MEMBER(m) ::Zorvane::Json::MakeJsonField(&JsonSelf_::m, #m, #m, false)

// Names an enumeration in error messages; place it in the enumeration's namespace.
#define ZV_JSON_ENUM_NAME(Type) \
    [[maybe_unused]] inline constexpr std::string_view JsonEnumName(Type) noexcept { return #Type; }

namespace detail {

// Key -> field index for one record type, with the resolution order of reading (own names first,
// then JSON keys, each in table order; the first entry of a key wins).
class FieldLookup {
public:
    FieldLookup(const std::string_view* names, const std::string_view* keys, size_t count);
    int Find(std::string_view key) const;

private:
    struct Slot {
        std::string_view Key;
        int Index = -1;
    };
    std::vector<Slot> _slots;
    size_t _mask = 0;
};

[[noreturn]] void ThrowDepth(std::string_view typeName);
[[noreturn]] void ThrowNull(std::string_view typeName);
[[noreturn]] void ThrowAssign(const JsonReader& reader, JsonToken token, std::string_view typeName);
[[noreturn]] void ThrowNotArray(std::string_view typeName);
[[noreturn]] void ThrowNotObject(std::string_view typeName);

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsMap : std::false_type {};
template <class V, class C, class A> struct IsMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
concept Record = requires { T::JsonFields(); T::JsonTypeName(); };

template <class T>
inline constexpr auto kFields = T::JsonFields();

template <class T>
inline constexpr size_t kFieldCount = std::tuple_size_v<std::decay_t<decltype(T::JsonFields())>>;

template <class T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else if constexpr (std::is_same_v<T, float>) return "Single";
    else if constexpr (std::is_same_v<T, double>) return "Double";
    else if constexpr (std::is_enum_v<T>) {
        if constexpr (requires(T v) { JsonEnumName(v); }) return std::string(JsonEnumName(T{}));
        else return "Enum";
    } else if constexpr (std::is_integral_v<T>) {
        std::string name = std::is_signed_v<T> ? "Int" : "UInt";
        if constexpr (sizeof(T) == 1) return std::is_signed_v<T> ? "SByte" : "Byte";
        else return name + std::to_string(sizeof(T) * 8);
    } else if constexpr (IsOptional<T>::value) {
        using U = typename T::value_type;
        if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) return "Nullable<" + TypeName<U>() + ">";
        else return TypeName<U>();
    } else if constexpr (IsVector<T>::value) return "List<" + TypeName<typename T::value_type>() + ">";
    else if constexpr (IsMap<T>::value) return "Dictionary<String," + TypeName<typename T::mapped_type>() + ">";
    else if constexpr (Record<T>) return std::string(T::JsonTypeName());
    else static_assert(sizeof(T) == 0, "type has no JSON mapping");
}

// ---- writing ----

template <class T>
bool IsNullValue(const T& v) {
    if constexpr (IsOptional<T>::value) return !v.has_value();
    else return false;
}

template <class T>
void WriteValue(JsonWriter& w, const T& v, int depth);

// The parameters go unused for a record without fields.
template <class T, size_t... I>
void WriteFields([[maybe_unused]] JsonWriter& w, [[maybe_unused]] const T& v, [[maybe_unused]] int depth,
                 std::index_sequence<I...>) {
    (
        [&] {
            constexpr auto& f = std::get<I>(kFields<T>);
            const auto& m = v.*(f.Member);
            if (f.Optional && IsNullValue(m)) return;
            if constexpr (JsonWriter::IsPlainName(f.Key)) w.WritePlainPropertyName(f.Key);
            else w.WritePropertyName(f.Key);
            WriteValue(w, m, depth + 1);
        }(),
        ...);
}

inline constexpr int MaxNestingDepth = 100;

template <class T>
void WriteValue(JsonWriter& w, const T& v, int depth) {
    if (depth > MaxNestingDepth) ThrowDepth(TypeName<T>());
    if constexpr (IsOptional<T>::value) {
        if (!v) w.WriteNull();
        else WriteValue(w, *v, depth);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.Write(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.Write(std::string_view(v));
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        if constexpr (std::is_same_v<U, int64_t>) w.Write(static_cast<int64_t>(v));
        else if constexpr (std::is_unsigned_v<U> && sizeof(U) >= 4) w.Write(static_cast<uint64_t>(v));
        else w.Write(static_cast<int32_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(!std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
                          !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>,
                      "character members have no JSON mapping");
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) w.Write(static_cast<int32_t>(v));
        else if constexpr (std::is_unsigned_v<T> && sizeof(T) <= 2) w.Write(static_cast<int32_t>(v));
        else if constexpr (std::is_signed_v<T>) w.Write(static_cast<int64_t>(v));
        else w.Write(static_cast<uint64_t>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        w.Write(static_cast<double>(v));
    } else if constexpr (IsVector<T>::value) {
        w.WriteArrayStart();
        for (const auto& e : v) WriteValue<typename T::value_type>(w, e, depth + 1);
        w.WriteArrayEnd();
    } else if constexpr (IsMap<T>::value) {
        w.WriteObjectStart();
        for (const auto& [key, value] : v) {
            w.WritePropertyName(key);
            WriteValue(w, value, depth + 1);
        }
        w.WriteObjectEnd();
    } else if constexpr (Record<T>) {
        w.WriteObjectStart();
        WriteFields(w, v, depth, std::make_index_sequence<kFieldCount<T>>{});
        w.WriteObjectEnd();
    } else {
        static_assert(sizeof(T) == 0, "type has no JSON mapping");
    }
}

// ---- reading ----

inline bool IsScalar(JsonToken t) {
    return t == JsonToken::Int || t == JsonToken::Long || t == JsonToken::ULong || t == JsonToken::Double ||
           t == JsonToken::String || t == JsonToken::Boolean;
}

// A JSON integer into an integral type U, when it is one and fits.
template <class U>
bool IntegerInto(const JsonReader& r, JsonToken t, U& out) {
    if (t == JsonToken::Int || t == JsonToken::Long) {
        const int64_t v = r.IntegerValue();
        if constexpr (std::is_signed_v<U>) {
            if (v < static_cast<int64_t>(std::numeric_limits<U>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<U>::max()))
                return false;
        } else {
            if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<U>::max())) return false;
        }
        out = static_cast<U>(v);
        return true;
    }
    if (t == JsonToken::ULong) {
        const uint64_t v = r.ULongValue();
        if (v > static_cast<uint64_t>(std::numeric_limits<U>::max())) return false;
        out = static_cast<U>(v);
        return true;
    }
    return false;
}

template <class T>
void ReadValue(JsonReader& r, JsonToken t, T& out, bool optional);

template <class T, size_t I>
void ReadFieldAt(JsonReader& r, JsonToken t, T& obj) {
    constexpr auto& f = std::get<I>(kFields<T>);
    ReadValue(r, t, obj.*(f.Member), f.Optional);
}

template <class T>
using FieldReader = void (*)(JsonReader&, JsonToken, T&);

template <class T, size_t... I>
constexpr std::array<FieldReader<T>, sizeof...(I)> MakeFieldReaders(std::index_sequence<I...>) {
    return {&ReadFieldAt<T, I>...};
}

template <class T, size_t... I>
FieldLookup MakeLookup(std::index_sequence<I...>) {
    constexpr std::array<std::string_view, sizeof...(I)> names{std::get<I>(kFields<T>).Name...};
    constexpr std::array<std::string_view, sizeof...(I)> keys{std::get<I>(kFields<T>).Key...};
    return FieldLookup(names.data(), keys.data(), sizeof...(I));
}

template <class T>
const FieldLookup& LookupOf() {
    static const FieldLookup lookup = MakeLookup<T>(std::make_index_sequence<kFieldCount<T>>{});
    return lookup;
}

template <class T>
void ReadRecord(JsonReader& r, T& out) {
    static constexpr auto readers = MakeFieldReaders<T>(std::make_index_sequence<kFieldCount<T>>{});
    const FieldLookup& lookup = LookupOf<T>();
    while (true) {
        const JsonToken name = r.Read();
        if (name == JsonToken::ObjectEnd) return;
        const int index = lookup.Find(r.StringValue());
        const JsonToken value = r.Read();
        if (index < 0) r.SkipValue(value);
        else readers[static_cast<size_t>(index)](r, value, out);
    }
}

template <class T>
void ReadValue(JsonReader& r, JsonToken t, T& out, bool optional) {
    if constexpr (IsOptional<T>::value) {
        if (t == JsonToken::Null) {
            out.reset();
            return;
        }
        typename T::value_type value{};
        ReadValue(r, t, value, false);
        out = std::move(value);
    } else if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value || IsMap<T>::value || Record<T>) {
        if (t == JsonToken::Null) return;  // keeps the constructed value
        if constexpr (std::is_same_v<T, std::string>) {
            if (t != JsonToken::String) {
                if (t == JsonToken::ArrayStart) ThrowNotArray(TypeName<T>());
                if (t == JsonToken::ObjectStart) ThrowNotObject(TypeName<T>());
                ThrowAssign(r, t, TypeName<T>());
            }
            out.assign(r.StringValue());
        } else if constexpr (IsVector<T>::value) {
            if (t != JsonToken::ArrayStart) {
                if (t == JsonToken::ObjectStart) ThrowNotObject(TypeName<T>());
                ThrowAssign(r, t, TypeName<T>());
            }
            using E = typename T::value_type;
            out.clear();
            while (true) {
                const JsonToken e = r.Read();
                if (e == JsonToken::ArrayEnd) break;
                if constexpr (std::is_same_v<E, bool>) {
                    bool b = false;
                    ReadValue(r, e, b, false);
                    out.push_back(b);
                } else {
                    ReadValue(r, e, out.emplace_back(), false);
                }
            }
        } else {
            if (t != JsonToken::ObjectStart) {
                if (t == JsonToken::ArrayStart) ThrowNotArray(TypeName<T>());
                ThrowAssign(r, t, TypeName<T>());
            }
            if constexpr (IsMap<T>::value) {
                out.clear();
                while (true) {
                    const JsonToken name = r.Read();
                    if (name == JsonToken::ObjectEnd) break;
                    std::string key(r.StringValue());
                    typename T::mapped_type value{};
                    ReadValue(r, r.Read(), value, false);
                    out.insert_or_assign(std::move(key), std::move(value));
                }
            } else {
                out = T{};
                ReadRecord(r, out);
            }
        }
    } else {
        // Numbers, booleans, enumerations.
        if (t == JsonToken::Null) {
            if (optional) return;
            ThrowNull(TypeName<T>());
        }
        if (t == JsonToken::ArrayStart) ThrowNotArray(TypeName<T>());
        if (t == JsonToken::ObjectStart) ThrowNotObject(TypeName<T>());
        if constexpr (std::is_same_v<T, bool>) {
            if (t != JsonToken::Boolean) ThrowAssign(r, t, TypeName<T>());
            out = r.BoolValue();
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> v{};
            if (!IntegerInto(r, t, v)) ThrowAssign(r, t, TypeName<T>());
            out = static_cast<T>(v);
        } else if constexpr (std::is_integral_v<T>) {
            if (!IntegerInto(r, t, out)) ThrowAssign(r, t, TypeName<T>());
        } else if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            if (t == JsonToken::Int || t == JsonToken::Long) d = static_cast<double>(r.IntegerValue());
            else if (t == JsonToken::ULong) d = static_cast<double>(r.ULongValue());
            else if (t == JsonToken::Double) d = r.DoubleValue();
            else ThrowAssign(r, t, TypeName<T>());
            if constexpr (std::is_same_v<T, float>) {
                if (d > std::numeric_limits<float>::max() || d < -std::numeric_limits<float>::max())
                    ThrowAssign(r, t, TypeName<T>());
            }
            out = static_cast<T>(d);
        } else {
            static_assert(sizeof(T) == 0, "type has no JSON mapping");
        }
    }
}

}  // namespace detail

class JsonMapper {
public:
    // The deepest nesting that writing accepts.
    static constexpr int MaxNestingDepth = detail::MaxNestingDepth;

    // Compact JSON text of the value.
    template <class T>
    static std::string ToJson(const T& value) {
        // Texts of one type are of similar size: start from the last one's to skip regrowth.
        thread_local size_t lastSize = 0;
        std::string out;
        out.reserve(lastSize);
        JsonWriter writer(out);
        detail::WriteValue(writer, value, 0);
        lastSize = out.size();
        return out;
    }

    // Writes the value into the caller's writer.
    template <class T>
    static void ToJson(const T& value, JsonWriter& writer) {
        detail::WriteValue(writer, value, 0);
    }

    // A new T read from the text; the text must hold exactly one JSON value.
    template <class T>
    static T ToObject(std::string_view text) {
        JsonReader reader(text);
        T result{};
        const JsonToken first = reader.Read();
        detail::ReadValue(reader, first, result, false);
        reader.Read();  // fails unless only whitespace and comments follow
        return result;
    }

    // Reads member `key` of the text's top-level object over `into`: a record takes only the members
    // the text names (the rest keep their values); any other type is replaced. False, `into`
    // untouched, when the text is no object or has no such member, or it is null. Throws as ToObject.
    template <class T>
    static bool ReadMemberOver(std::string_view text, std::string_view key, T& into) {
        JsonReader reader(text);
        if (reader.Read() != JsonToken::ObjectStart) return false;
        while (reader.Read() != JsonToken::ObjectEnd) {
            const bool wanted = reader.StringValue() == key;
            const JsonToken value = reader.Read();
            if (!wanted) {
                reader.SkipValue(value);
                continue;
            }
            if (value == JsonToken::Null) return false;
            T merged = into;
            if constexpr (detail::Record<T>) {
                if (value == JsonToken::ObjectStart) {
                    detail::ReadRecord(reader, merged);
                } else {
                    detail::ReadValue(reader, value, merged, false);
                }
            } else {
                detail::ReadValue(reader, value, merged, false);
            }
            into = std::move(merged);
            return true;
        }
        return false;
    }
};

}  // namespace Zorvane::Json
