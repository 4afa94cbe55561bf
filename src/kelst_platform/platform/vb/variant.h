#pragma once
// A value of any kind, as the database fields, entry fields and settings of the
// system hand them around: Empty (never assigned), Null (a field without a value),
// 16- and 32-bit integers, Single, Double, Currency, Date, String and Boolean.

#include <QDate>
#include <QString>

#include <cstdint>
#include <variant>

namespace vb {

// Type codes as the system tests them (VarType).
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Boolean = 11,
    Byte = 17,
};

// A date as a serial number of days since 1899-12-30; the fraction is the time.
struct Date {
    double serial = 0.0;
    // The calendar day of the serial (its time cut off), and the serial of a day's
    // midnight.
    QDate day() const;
    static Date of(const QDate& day);
    friend bool operator==(const Date&, const Date&) = default;
};

// A fixed-point number with four decimals, held as value × 10,000.
struct Currency {
    std::int64_t scaled = 0;
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend bool operator==(const Currency&, const Currency&) = default;
};

struct NullValue {
    friend bool operator==(const NullValue&, const NullValue&) = default;
};

class Variant {
public:
    Variant() = default;  // Empty
    Variant(std::int16_t v) : v_(v) {}
    Variant(std::int32_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(Currency v) : v_(v) {}
    Variant(Date v) : v_(v) {}
    Variant(const QString& v) : v_(v) {}
    Variant(QString&& v) : v_(std::move(v)) {}
    Variant(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
    Variant(const char16_t* s) : v_(QString::fromUtf16(s)) {}
    Variant(bool v) : v_(v) {}
    Variant(std::uint8_t v) : v_(v) {}
    constexpr Variant(NullValue) : v_(NullValue{}) {}

    static Variant null() { return Variant(NullValue{}); }
    static Variant empty() { return Variant(); }

    VarType type() const;
    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isNull() const { return std::holds_alternative<NullValue>(v_); }
    bool isString() const { return std::holds_alternative<QString>(v_); }
    bool isBoolean() const { return std::holds_alternative<bool>(v_); }
    bool isDate() const { return std::holds_alternative<Date>(v_); }
    // A number kind (Integer, Long, Single, Double, Currency, Byte); Boolean and
    // Date are not numbers here.
    bool isNumber() const;

    // Direct access; the caller has tested the kind.
    const QString& stringRef() const { return std::get<QString>(v_); }
    bool boolValue() const { return std::get<bool>(v_); }
    Date dateValue() const { return std::get<Date>(v_); }

    // The numeric value of a number, Boolean (-1/0) or Date kind; 0 otherwise.
    double numberValue() const;

    // Text form as the system writes values into texts: numbers in their shortest
    // round-trip decimal form, Booleans as "True"/"False", Empty as "", dates as
    // yyyy/mm/dd (with the time when there is one). Null gives "".
    QString toText() const;

    const auto& raw() const { return v_; }

    // Same kind and same value (Null equals Null, unlike VB's = operator).
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, NullValue, std::int16_t, std::int32_t, float, double, Currency, Date, QString, bool,
                 std::uint8_t>
        v_;
};

// Whole before any code runs, so that code run while the program starts may read it.
inline constinit const Variant Null = Variant(NullValue{});

}  // namespace vb
