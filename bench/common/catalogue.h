#pragma once
// Large generated catalogues for the benchmarks, cached on disk by size.

#include "db/engine.h"

#include <QString>

#include <sqlite3.h>

#include <vector>

namespace velmora::bench {

// The password of the generated files (they hold random text only).
extern const char kBenchPassword[];

// The path of a catalogue of `products` products of realistic shape: per
// product ~2 English names, ~2 MIMS categories from a shared pool, one common
// name, one manufacturer and ~2 agents from shared pools, ~2 dosage forms with
// all eleven sections of 200 to 1,000 Chinese characters. Generated on first
// use (deterministically) into $VELMORA_BENCH_CACHE or /tmp/velmora-bench and
// reused after; about 41 MB per 1,000 products before the full-text index,
// about 170 MB with it.
// *seconds gets the generation time, 0 when the file was cached, and
// *indexSeconds the part of it spent building the full-text index.
// With Sections::Short every section holds 10 to 40 characters: names and links
// at full count in a file a fraction of the size (for the largest sizes and
// for copying into a server).
// The file has pages of pageSize: kFilePageSize as the program makes files now,
// or kOldFilePageSize as earlier versions did (those keep the name they were
// cached under before; a current-size file is converted from one of them when
// there is one, by the program's own copy, which is quicker than generating).
enum class Sections { Full, Short };
QString CachedCatalogue(int products, double *seconds = nullptr, double *indexSeconds = nullptr,
                        Sections sections = Sections::Full, int pageSize = kFilePageSize);

// A plain engine connection to a generated file (of either page size), keyed
// with kBenchPassword and without any of the program's functions. Throws
// std::runtime_error.
sqlite3 *OpenRaw(const QString &path);

// Milliseconds spent in f.
template <class F> double TimeMs(F &&f);

double Median(std::vector<double> values);

} // namespace velmora::bench

#include <chrono>

template <class F> double velmora::bench::TimeMs(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
