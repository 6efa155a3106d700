#ifndef BENCH_CRACK_TIMING_H
#define BENCH_CRACK_TIMING_H

// Timing of the name crackers' full passes on hashes that no candidate
// matches (the worst case: the whole order of trial is searched), shared by
// the crack bench and the object database bench's summary of targets.

#include <cstdint>
#include <vector>

#include "converters/crack_material.h"
#include "converters/crack_texture.h"

namespace bench {

// The limits the full passes keep to, per hash that nothing matches.
const double kMaterialFullLimitUs = 50;
const double kTextureFullLimitUs = 200;

// count random hashes (fixed seed) that neither full pass matches.
std::vector<uint32_t> CrackMisses(const MaterialCracker &material, const TextureCracker &texture,
                                  size_t count);

// Microseconds of the material full pass (HINT_NONE) on each hash.
std::vector<double> TimeMaterialFull(const MaterialCracker &material, const std::vector<uint32_t> &hashes);

// Microseconds of the texture full pass (HINT_NONE) on each hash, with a
// memory that holds a hit, so that every code tries 152 numbers (the
// longest search).
std::vector<double> TimeTextureFull(const TextureCracker &texture, const std::vector<uint32_t> &hashes);

// The median of values (the mean of the middle two for an even count); 0
// when empty.
double Median(std::vector<double> values);

} // namespace bench

#endif // BENCH_CRACK_TIMING_H
