/*
 * Sorts the dataset field types into families and converts between them and Qt types.
 * fromSqlField() picks a FieldType for a query result column from its Qt value type. Where that
 * type is ambiguous, it also uses the driver's type code. metaType() gives the Qt type that a
 * value of each FieldType is held as.
 */
#include "platform/dataset/field.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QTime>

namespace FieldTypes
{

bool isText(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedChar ||
           type == FieldType::WideString || type == FieldType::Memo;
}

bool isInteger(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word ||
           type == FieldType::LargeInt || type == FieldType::AutoInc;
}

bool isDecimal(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::Bcd ||
           type == FieldType::FmtBcd;
}

bool isNumeric(FieldType type)
{
    return isInteger(type) || isDecimal(type);
}

bool isDate(FieldType type)
{
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime ||
           type == FieldType::TimeStamp;
}

FieldType fromSqlField(const QSqlField &field)
{
    // Firebird's own type codes tell fixed CHAR and scaled numbers apart (null bit masked).
    const int sqlType = field.typeID() & ~1;
    constexpr int sqlText = 452, sqlBlob = 520, sqlShort = 500, sqlLong = 496, sqlInt64 = 580;
    switch (field.metaType().id()) {
    case QMetaType::QString:
        // A text column with the sqlText code is FixedChar, and text read from the sqlBlob code is
        // Memo; any other text is String.
        if (sqlType == sqlText)
            return FieldType::FixedChar;
        if (sqlType == sqlBlob)
            return FieldType::Memo;
        return FieldType::String;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        // A double stored under an integer code is a scaled number. It is Bcd only when the driver
        // also reports a negative precision; every other double or float is Float.
        if ((sqlType == sqlShort || sqlType == sqlLong || sqlType == sqlInt64) &&
            field.precision() < 0)
            return FieldType::Bcd;
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    // Any Qt type not listed here is Unknown.
    default:
        return FieldType::Unknown;
    }
}

QMetaType metaType(FieldType type)
{
    // SmallInt, Integer, Word and AutoInc are held as int, so a Word value above the int range has
    // no wider type here. Only LargeInt uses qlonglong, and every decimal type is held as double.
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return QMetaType::fromType<int>();
    case FieldType::LargeInt:
        return QMetaType::fromType<qlonglong>();
    case FieldType::Boolean:
        return QMetaType::fromType<bool>();
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
    case FieldType::FmtBcd:
        return QMetaType::fromType<double>();
    case FieldType::Date:
        return QMetaType::fromType<QDate>();
    case FieldType::Time:
        return QMetaType::fromType<QTime>();
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return QMetaType::fromType<QDateTime>();
    case FieldType::Blob:
        return QMetaType::fromType<QByteArray>();
    // Text types, Memo, Unknown and anything else not listed are held as QString.
    default:
        return QMetaType::fromType<QString>();
    }
}

} // namespace FieldTypes
