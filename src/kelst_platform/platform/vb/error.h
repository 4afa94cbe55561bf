#pragma once
// An error as the system raises and tests it: an engine or run-time number and
// its description. Procedures that "raise to the caller" throw this.

#include <QString>

#include <exception>
#include <string>

namespace vb {

class Error : public std::exception {
public:
    Error(long number, QString description)
        : number_(number), description_(std::move(description)), what_(description_.toStdString())
    {}

    long number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    long number_;
    QString description_;
    std::string what_;
};

// Run-time error numbers the system tests.
namespace err {
constexpr long InvalidProcedureCall = 5;
constexpr long Overflow = 6;
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyOpen = 55;
constexpr long DeviceIO = 57;
constexpr long FileAlreadyExists = 58;
constexpr long BadRecordLength = 59;
constexpr long InputPastEnd = 62;
constexpr long DeviceUnavailable = 68;
constexpr long PermissionDenied = 70;
constexpr long DiskNotReady = 71;
constexpr long PathFileAccess = 75;
constexpr long PathNotFound = 76;
constexpr long InvalidUseOfNull = 94;
}  // namespace err

// The description that goes with a run-time error the system raises itself; a number
// without one of its own gets a general description.
inline QString description(long number)
{
    switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case err::Overflow: return QStringLiteral("オーバーフローしました。");
    case err::SubscriptOutOfRange: return QStringLiteral("インデックスが有効範囲にありません。");
    case err::TypeMismatch: return QStringLiteral("型が一致しません。");
    case err::InputPastEnd: return QStringLiteral("ファイルの終わりを超えて読み込もうとしました。");
    case err::InvalidUseOfNull: return QStringLiteral("Null の使い方が不正です。");
    default: return QStringLiteral("実行時エラー");
    }
}

// Throws the run-time error with its description.
[[noreturn]] inline void raise(long number) { throw Error(number, description(number)); }

}  // namespace vb
