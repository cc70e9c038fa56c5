/*
 * Stores one value in a variant whose alternatives follow the order of Kind. A dictionary is kept
 * as a vector of key-value pairs, beside a hash map from each key to the index of its pair. set
 * and remove change both together, so the map always gives the index of its key's pair; find reads
 * through the map and asDictionary hands out the vector. Accessors and helpers check the stored
 * alternative first, and for any other kind they give a shared empty object or do nothing.
 */
#include "ioskit/foundation/PlistValue.h"

namespace ioskit {

namespace {
// Accessors return these by reference when the kind does not match; because they are static, those
// references stay valid for the whole program.
const std::string kEmptyString;
const PlistValue::Bytes kEmptyBytes;
const PlistValue::Array kEmptyArray;
const PlistValue::Dictionary kEmptyDictionary;
}  // namespace

PlistValue::PlistValue() : value_(IndexedDictionary{}) {}
PlistValue::PlistValue(Storage storage) : value_(std::move(storage)) {}

PlistValue PlistValue::boolean(bool value) {
  return PlistValue(Storage(std::in_place_type<bool>, value));
}
PlistValue PlistValue::integer(int64_t value) {
  return PlistValue(Storage(std::in_place_type<int64_t>, value));
}
PlistValue PlistValue::real(double value) {
  return PlistValue(Storage(std::in_place_type<double>, value));
}
PlistValue PlistValue::string(std::string value) {
  return PlistValue(Storage(std::in_place_type<std::string>, std::move(value)));
}
PlistValue PlistValue::date(double secondsSinceReferenceDate) {
  return PlistValue(Storage(std::in_place_type<DateValue>, DateValue{secondsSinceReferenceDate}));
}
PlistValue PlistValue::data(Bytes bytes) {
  return PlistValue(Storage(std::in_place_type<Bytes>, std::move(bytes)));
}
PlistValue PlistValue::array(Array items) {
  return PlistValue(Storage(std::in_place_type<Array>, std::move(items)));
}
PlistValue PlistValue::dictionary(Dictionary entries) {
  PlistValue result;
  // Going through set collapses repeated keys: entries (a,1), (b,2), (a,3) give a=3 then b, with a
  // keeping its first place.
  for (auto& [key, value] : entries) result.set(std::move(key), std::move(value));
  return result;
}

PlistValue::Kind PlistValue::kind() const {
  // This cast is correct only while the variant's alternatives and Kind list the same kinds in the
  // same order, with IndexedDictionary last standing for Dictionary.
  return static_cast<Kind>(value_.index());
}

bool PlistValue::asBoolean() const {
  const bool* v = std::get_if<bool>(&value_);
  return v ? *v : false;
}
int64_t PlistValue::asInteger() const {
  const int64_t* v = std::get_if<int64_t>(&value_);
  return v ? *v : 0;
}
double PlistValue::asReal() const {
  const double* v = std::get_if<double>(&value_);
  return v ? *v : 0.0;
}
const std::string& PlistValue::asString() const {
  const std::string* v = std::get_if<std::string>(&value_);
  return v ? *v : kEmptyString;
}
double PlistValue::asDate() const {
  const DateValue* v = std::get_if<DateValue>(&value_);
  return v ? v->seconds : 0.0;
}
const PlistValue::Bytes& PlistValue::asData() const {
  const Bytes* v = std::get_if<Bytes>(&value_);
  return v ? *v : kEmptyBytes;
}
const PlistValue::Array& PlistValue::asArray() const {
  const Array* v = std::get_if<Array>(&value_);
  return v ? *v : kEmptyArray;
}
const PlistValue::Dictionary& PlistValue::asDictionary() const {
  const IndexedDictionary* v = std::get_if<IndexedDictionary>(&value_);
  return v ? v->entries : kEmptyDictionary;
}

const PlistValue* PlistValue::find(std::string_view key) const {
  const IndexedDictionary* d = std::get_if<IndexedDictionary>(&value_);
  if (!d) return nullptr;
  auto at = d->positions.find(key);
  return at == d->positions.end() ? nullptr : &d->entries[at->second].second;
}

PlistValue* PlistValue::find(std::string_view key) {
  return const_cast<PlistValue*>(static_cast<const PlistValue*>(this)->find(key));
}

void PlistValue::set(std::string key, PlistValue value) {
  IndexedDictionary* d = std::get_if<IndexedDictionary>(&value_);
  if (!d) return;
  // A new key's position is the current size, which is exactly where emplace_back puts its pair.
  auto [at, added] = d->positions.try_emplace(key, d->entries.size());
  if (!added) {
    d->entries[at->second].second = std::move(value);
    return;
  }
  d->entries.emplace_back(std::move(key), std::move(value));
}

bool PlistValue::remove(std::string_view key) {
  IndexedDictionary* d = std::get_if<IndexedDictionary>(&value_);
  if (!d) return false;
  auto at = d->positions.find(key);
  if (at == d->positions.end()) return false;
  const size_t removed = at->second;
  d->positions.erase(at);
  d->entries.erase(d->entries.begin() + static_cast<std::ptrdiff_t>(removed));
  // The entries after it have moved up by one.
  for (auto& [name, position] : d->positions) {
    // Example: keys a, b, c sit at 0, 1, 2; removing b leaves a at 0 and c at 1.
    if (position > removed) --position;
  }
  return true;
}

void PlistValue::append(PlistValue value) {
  if (Array* a = std::get_if<Array>(&value_)) a->push_back(std::move(value));
}

bool PlistValue::operator==(const PlistValue& other) const {
  // Dictionaries compare by their entries in order, so the same keys inserted in another order are
  // unequal.
  return value_ == other.value_;
}

}  // namespace ioskit
