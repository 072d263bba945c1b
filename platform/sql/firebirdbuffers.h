#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ibase.h>
#include <vector>

// The client library's message areas, shared by the driver and the dataset's cursor: values
// copied in and out of unaligned buffers, and descriptions sized for a number of columns.
namespace FirebirdBuffers
{

template <typename T> T load(const char *data)
{
    T v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

template <typename T> void store(char *data, T v)
{
    std::memcpy(data, &v, sizeof v);
}

inline double powerOfTen(int exponent)
{
    return std::pow(10.0, exponent);
}

// A description of `vars` columns (at least one) in `buffer`, which owns it.
inline XSQLDA *allocate(std::vector<char> &buffer, int vars)
{
    buffer.assign(XSQLDA_LENGTH(std::max(vars, 1)), 0);
    auto *da = reinterpret_cast<XSQLDA *>(buffer.data());
    da->version = SQLDA_VERSION1;
    da->sqln = ISC_SHORT(std::max(vars, 1));
    return da;
}

} // namespace FirebirdBuffers
