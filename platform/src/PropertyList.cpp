// Property lists through libplist: XML and binary in, XML out. libplist frees, copies and reads
// binary lists by recursion, so a list deeper than kMaxDepth or (binary) larger than kMaxValues
// once expanded is refused before anything recursive touches it.
#include <Foundation/Foundation.h>
#include <zplat/BoundedFile.h>
#include <zplat/PropertyList.h>

#include <plist/plist.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Counted in nested containers by depthWithinLimit, with the root as the first: 128 arrays inside
// one another pass, a 129th is refused. The recursive fromNode and plist_free run on a parsed tree
// only after that count, so raising the limit also raises the stack they may need.
constexpr size_t kMaxDepth = 128;          // real files nest a dozen levels
// Counts values after expansion: an object that a binary list stores once but refers to ten times
// counts ten times, because it becomes ten separate nodes when parsed.
constexpr uint64_t kMaxValues = 1 << 18;   // what a 1 MiB XML list can hold at most

// Only arrays and dictionaries can add depth, so depthWithinLimit steps over every other node
// type.
bool isContainer(plist_t n) {
  plist_type t = plist_get_node_type(n);
  return t == PLIST_ARRAY || t == PLIST_DICT;
}

// The first child value of a container (a dictionary's dangling key counts as one), or null.
plist_t firstChild(plist_t n) {
  if (plist_get_node_type(n) == PLIST_ARRAY) return plist_array_get_size(n) ? plist_array_get_item(n, 0) : nullptr;
  if (plist_get_node_type(n) != PLIST_DICT) return nullptr;
  // The iterator is heap memory that belongs to the caller. It is needed for one step only and is
  // released with free before the child is returned.
  plist_dict_iter it = nullptr;
  plist_t v = nullptr;
  plist_dict_new_iter(n, &it);
  plist_dict_next_item(n, it, nullptr, &v);
  free(it);
  return v;
}

// Frees a tree of any depth leaf by leaf, so that plist_free never recurses deeper than a level.
void freeTree(plist_t root) {
  // Goes down to the first leaf, frees it, then resumes at its parent. Freeing a node unlinks it
  // from its parent, so the next firstChild call finds the following sibling, or nothing once the
  // container is empty and can itself be freed.
  for (plist_t n = root; n;) {
    if (plist_t c = firstChild(n)) {
      n = c;
      continue;
    }
    // The parent has to be read before the node is freed. For the root it is set to null, which
    // ends the loop.
    plist_t parent = n == root ? nullptr : plist_get_parent(n);
    plist_free(n);
    n = parent;
  }
}

// The nesting depth of a parsed tree, walked without recursion; stops counting past the limit.
bool depthWithinLimit(plist_t root) {
  // One container on the way from the root to the current node. An array uses next as its
  // position, a dictionary uses it, which stays null until the first step.
  struct Level {
    plist_t node;
    uint32_t next;
    plist_dict_iter it;
  };
  std::vector<Level> path{{root, 0, nullptr}};
  bool ok = true;
  while (!path.empty()) {
    // This reference is good only until the push_back at the end of the loop, which may move the
    // vector's storage. It is fetched again on each round for that reason.
    Level& l = path.back();
    plist_t child = nullptr;
    if (plist_get_node_type(l.node) == PLIST_ARRAY) {
      if (l.next < plist_array_get_size(l.node)) child = plist_array_get_item(l.node, l.next++);
    } else if (plist_get_node_type(l.node) == PLIST_DICT) {
      if (!l.it) plist_dict_new_iter(l.node, &l.it);
      plist_dict_next_item(l.node, l.it, nullptr, &child);
    }
    // No child means that the container is used up. Its iterator is freed here because the
    // clean-up after the loop sees only the levels still on the path.
    if (!child) {
      free(l.it);
      path.pop_back();
      continue;
    }
    if (!isContainer(child)) continue;
    // The path already holds 128 containers here, so the child would be the 129th. Breaking out,
    // rather than returning, lets the iterators of the open levels be freed below.
    if (path.size() >= kMaxDepth) {
      ok = false;
      break;
    }
    path.push_back({child, 0, nullptr});
  }
  for (Level& l : path) free(l.it);
  return ok;
}

// Reads n bytes, most significant first: 01 02 gives 258. Callers must have checked that the bytes
// are in range and that n is at most 8, or the leading bytes would be shifted out.
uint64_t bigEndian(const uint8_t* p, unsigned n) {
  uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// A binary list's object graph, checked without recursion before libplist reads it: no cycle,
// no deeper than kMaxDepth, at most kMaxValues values once shared objects are expanded.
bool binaryWithinLimits(const uint8_t* d, size_t n) {
  // The smallest possible input is the 8-byte magic plus the 32-byte trailer. Without this test
  // the trailer pointer could lie before the buffer.
  if (n < 8 + 32) return false;
  const uint8_t* trailer = d + n - 32;
  // The trailer gives the width of an offset table entry, the width of an object reference, the
  // number of objects, the index of the root object and the position of the offset table, all of
  // them unchecked input at this point.
  unsigned offsetSize = trailer[6], refSize = trailer[7];
  uint64_t count = bigEndian(trailer + 8, 8), top = bigEndian(trailer + 16, 8), table = bigEndian(trailer + 24, 8);
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || top >= count) return false;
  // Dividing instead of multiplying keeps a huge count from wrapping: 2^61 entries of 8 bytes
  // would multiply to 0 and pass. The test also holds count below the file's size, which bounds
  // the two vectors allocated from it further down.
  if (table < 8 || table > n - 32 || count > (n - 32 - table) / offsetSize) return false;
  // The references of object i: refs of refSize bytes at first (none for a leaf).
  // Object i's type, its count (of references, bytes or code units) and where its content starts.
  auto header = [&](uint64_t i, unsigned& type, uint64_t& size, uint64_t& first) {
    uint64_t at = bigEndian(d + table + i * offsetSize, offsetSize);
    // An object must start after the magic and before the offset table. That also makes the read
    // of its marker byte valid.
    if (at < 8 || at >= table) return false;
    type = d[at] >> 4;
    size = d[at] & 0xF;
    first = at + 1;
    // A low nibble of F means that the count did not fit and follows as an integer object. The
    // bytes AF 11 01 00 are an array whose count takes k = 2 bytes, so size becomes 256 and first
    // ends up at + 4.
    if (size == 0xF) {
      if (first >= table || d[first] >> 4 != 1 || (d[first] & 0xF) > 3) return false;
      unsigned k = 1u << (d[first] & 0xF);
      // Written as a subtraction, which cannot wrap because first < table was tested just before.
      if (table - first - 1 < k) return false;
      size = bigEndian(d + first + 1, k);
      first += 1 + k;
    }
    return true;
  };
  // libplist asserts on a dictionary key with a NUL in it: such a list is refused here.
  auto keyWithoutNul = [&](uint64_t i) {
    unsigned type;
    uint64_t size, first;
    if (i >= count || !header(i, type, size, first)) return false;
    // Keys must be strings: type 5 has one byte per character, type 6 has two. Any other type
    // leaves unit at 0 and the list is refused.
    unsigned unit = type == 0x5 ? 1 : type == 0x6 ? 2 : 0;
    if (!unit || size > (table - first) / unit) return false;
    for (uint64_t k = 0; k < size; ++k) {
      const uint8_t* u = d + first + k * unit;
      // In a two-byte string a single zero byte is normal, as in 00 41 for "A". Only a unit with
      // both bytes zero is a NUL.
      if (u[0] == 0 && (unit == 1 || u[1] == 0)) return false;
    }
    return true;
  };
  // The references of object i: refs of refSize bytes at first (none for a leaf).
  auto refsOf = [&](uint64_t i, uint64_t& first, uint64_t& refs) {
    unsigned type;
    uint64_t size;
    refs = 0;
    if (!header(i, type, size, first)) return false;
    // Arrays (A), sets (C) and dictionaries (D) hold references. Everything else is a leaf with
    // refs at 0, and its size is not checked against the file here.
    if (type != 0xA && type != 0xC && type != 0xD) return true;
    // A dictionary stores all its key references first and then all its value references, so 3
    // entries make 6 references.
    uint64_t per = type == 0xD ? 2 : 1;
    if (size > (table - first) / refSize / per) return false;
    refs = size * per;
    // Only the first size references are keys, so the loop stops before the values.
    if (type == 0xD)
      for (uint64_t k = 0; k < size; ++k)
        if (!keyWithoutNul(bigEndian(d + first + k * refSize, refSize))) return false;
    return true;
  };
  // Open marks an object whose frame is still on the stack, so a reference to it closes a cycle.
  // Done marks one whose expanded size is already in values and need not be walked again.
  enum : uint8_t { Unseen, Open, Done };
  std::vector<uint8_t> state(count, Unseen);
  // Storing each total keeps the walk proportional to the file while it still measures the
  // expansion. If every array refers twice to the next one down, the totals run 1, 3, 7 and so on:
  // 17 such arrays above a leaf give 262143 and pass, an 18th gives 524287 and is refused.
  std::vector<uint64_t> values(count, 0);
  struct Frame {
    uint64_t object, first, refs, next, values;
  };
  std::vector<Frame> stack;
  auto enter = [&](uint64_t i) {
    // The total starts at 1 for the object itself; its children are added as they finish.
    Frame f{i, 0, 0, 0, 1};
    if (!refsOf(i, f.first, f.refs)) return false;
    state[i] = Open;
    stack.push_back(f);
    return true;
  };
  if (!enter(top)) return false;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.refs) {
      state[f.object] = Done;
      values[f.object] = f.values;
      // Copied because pop_back destroys the frame that f refers to, and the total is then added
      // to the parent's frame.
      uint64_t v = f.values;
      stack.pop_back();
      if (!stack.empty() && (stack.back().values += v) > kMaxValues) return false;
      continue;
    }
    uint64_t child = bigEndian(d + f.first + f.next++ * refSize, refSize);
    // The range test must come first, since child indexes state right after it.
    if (child >= count || state[child] == Open) return false;
    if (state[child] == Done) {
      if ((f.values += values[child]) > kMaxValues) return false;
      continue;
    }
    // Leaves take a frame here too, unlike in depthWithinLimit. A successful enter may move the
    // stack's storage, so f must not be used after it.
    if (stack.size() >= kMaxDepth || !enter(child)) return false;
  }
  return values[top] <= kMaxValues;
}

// Recursive, so it relies on depthWithinLimit having accepted the tree. A null result means that a
// value somewhere below has no counterpart here, and it fails the whole list instead of dropping
// one entry.
Ref<NSObject> fromNode(plist_t node, bool mutableContainers) {
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      while (true) {
        char* key = nullptr;
        plist_t val = nullptr;
        plist_dict_next_item(node, it, &key, &val);
        // A null value is how the iteration reports its end. The key is freed on this path as
        // well, because it is a fresh allocation for each step.
        if (!val) { free(key); break; }
        Ref<NSObject> v = fromNode(val, mutableContainers);
        Ref<NSString> k = NSString::stringWithUTF8(key ? key : "");
        free(key);
        if (!v) { free(it); return nullptr; }
        d->setObject_forKey(v, k);
      }
      free(it);
      if (mutableContainers) return d;
      // Built in a mutable dictionary, then copied into an immutable one unless the caller asked
      // for mutable containers. Nested containers follow the same choice, since the flag is passed
      // down.
      return NSDictionary::dictionaryWithDictionary(d);
    }
    case PLIST_ARRAY: {
      Ref<NSMutableArray> a = NSMutableArray::array();
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        Ref<NSObject> v = fromNode(plist_array_get_item(node, i), mutableContainers);
        if (!v) return nullptr;
        a->addObject(v);
      }
      if (mutableContainers) return a;
      return NSArray::arrayWithArray(a);
    }
    case PLIST_STRING: {
      uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      // The length is passed along so that the text is not measured by its terminator. Invalid
      // UTF-8 is replaced rather than refused.
      return NSString::stringWithUTF8(std::string_view(s ? s : "", s ? len : 0));
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return NSNumber::numberWithBool(b != 0);
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return NSNumber::numberWithLongLong(static_cast<long long>(v));
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      return NSNumber::numberWithDouble(v);
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t len = 0;
      plist_get_data_val(node, &bytes, &len);
      Ref<NSData> d = NSData::dataWithBytes_length(bytes, len);
      free(bytes);
      return d;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // Seconds and microseconds are joined into one double: 10 and 500000 give 10.5.
      return NSDate::dateWithTimeIntervalSinceReferenceDate(sec + usec / 1e6);
    }
    default:
      return nullptr;
  }
}

// The reverse of fromNode. The caller owns the returned node and must free it; null means that the
// object, or something inside it, has no property list type.
plist_t toNode(NSObject* o) {
  if (auto* s = dynamic_cast<NSString*>(o)) return plist_new_string(s->UTF8String());
  if (auto* n = dynamic_cast<NSNumber*>(o)) {
    switch (n->kind()) {
      case NSNumber::Kind::Bool: return plist_new_bool(n->boolValue());
      case NSNumber::Kind::Int: return plist_new_uint(static_cast<uint64_t>(n->longLongValue()));
      case NSNumber::Kind::UInt: return plist_new_uint(n->unsignedLongLongValue());
      case NSNumber::Kind::Double: return plist_new_real(n->doubleValue());
    }
  }
  if (auto* d = dynamic_cast<NSData*>(o))
    return plist_new_data(static_cast<const char*>(d->bytes()), d->length());
  if (auto* t = dynamic_cast<NSDate*>(o)) {
    // libplist keeps whole seconds in 32 bits: a date beyond them is written as the nearest one.
    double v = t->timeIntervalSinceReferenceDate();
    if (!(v >= INT32_MIN)) v = INT32_MIN;  // NaN too
    if (v > INT32_MAX) v = INT32_MAX;
    // Rounding down keeps the microseconds from going negative for dates before the reference
    // date: -0.25 becomes second -1 plus 750000 microseconds.
    double sec = std::floor(v);
    return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((v - sec) * 1e6));
  }
  if (auto* d = dynamic_cast<NSDictionary*>(o)) {
    plist_t node = plist_new_dict();
    for (const auto& e : d->entries()) {
      plist_t v = toNode(e.second);
      // Freeing the container also frees the children already attached to it, so nothing else
      // needs releasing.
      if (!v) { plist_free(node); return nullptr; }
      // The container takes ownership of v here, so v must not be freed separately.
      plist_dict_set_item(node, e.first->UTF8String(), v);
    }
    return node;
  }
  if (auto* a = dynamic_cast<NSArray*>(o)) {
    plist_t node = plist_new_array();
    for (NSObject* e : *a) {
      plist_t v = toNode(e);
      if (!v) { plist_free(node); return nullptr; }
      plist_array_append_item(node, v);
    }
    return node;
  }
  return nullptr;
}

// All failures share one domain and code, so a caller can tell them apart only by the description.
Ref<NSError> plistError(const char* text) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObject_forKey(NSString::stringWithUTF8(text), NSLocalizedDescriptionKey);
  return NSError::errorWithDomain_code_userInfo(NSSTR("NSCocoaErrorDomain"), 3840, info);
}

}  // namespace

Ref<NSObject> NSPropertyListSerialization::propertyListWithData_options_format_error(
    NSData* data, NSPropertyListMutabilityOptions options, NSPropertyListFormat* format, Ref<NSError>* error) {
  // The upper bound keeps the length within the 32-bit size that libplist takes; empty data is
  // refused before its bytes are looked at.
  if (!data || data->length() == 0 || data->length() > 0x7fffffff) {
    if (error) *error = plistError("No property list data.");
    return nullptr;
  }
  plist_t root = nullptr;
  const char* bytes = static_cast<const char*>(data->bytes());
  bool binary = data->length() >= 8 && memcmp(bytes, "bplist00", 8) == 0;
  // This must run before plist_from_memory, which expands shared objects while it parses. XML has
  // no such sharing and goes straight to the parser.
  if (binary && !binaryWithinLimits(reinterpret_cast<const uint8_t*>(bytes), data->length())) {
    if (error) *error = plistError("The binary property list is malformed or too deep or large.");
    return nullptr;
  }
  plist_from_memory(bytes, static_cast<uint32_t>(data->length()), &root);
  if (!root) {
    if (error) *error = plistError("The data is not a property list.");
    return nullptr;
  }
  if (!depthWithinLimit(root)) {
    // plist_free on the root would recurse through the very depth that was just refused, so the
    // tree is taken apart leaf by leaf.
    freeTree(root);
    if (error) *error = plistError("The property list is nested too deeply.");
    return nullptr;
  }
  // Set as soon as the data has parsed, so the caller learns the format even if the conversion
  // below fails.
  if (format) *format = binary ? NSPropertyListBinaryFormat_v1_0 : NSPropertyListXMLFormat_v1_0;
  Ref<NSObject> result = fromNode(root, options != NSPropertyListImmutable);
  plist_free(root);
  if (!result && error) *error = plistError("The property list holds an unsupported value.");
  return result;
}

// Validity is tested by building the whole node tree and discarding it, so this costs about as
// much as a conversion. The format is not consulted.
bool NSPropertyListSerialization::propertyList_isValidForFormat(NSObject* plist, NSPropertyListFormat) {
  if (!plist) return false;
  plist_t node = toNode(plist);
  if (!node) return false;
  plist_free(node);
  return true;
}

Ref<NSData> NSPropertyListSerialization::dataWithPropertyList_format_options_error(NSObject* plist, NSPropertyListFormat format,
                                                                                   NSUInteger, Ref<NSError>* error) {
  plist_t node = plist ? toNode(plist) : nullptr;
  if (!node) {
    if (error) *error = plistError("The object is not a valid property list.");
    return nullptr;
  }
  char* out = nullptr;
  uint32_t len = 0;
  if (format == NSPropertyListBinaryFormat_v1_0) plist_to_bin(node, &out, &len);
  else plist_to_xml(node, &out, &len);
  // The output is a separate buffer, so the tree can go before the result is checked. The buffer
  // itself is copied into the NSData and then freed.
  plist_free(node);
  if (!out) {
    if (error) *error = plistError("The property list could not be written.");
    return nullptr;
  }
  Ref<NSData> d = NSData::dataWithBytes_length(out, len);
  free(out);
  return d;
}

namespace zplat {
// A file that reads but does not parse is turned from Read into Refused, so the caller sees one
// outcome for both kinds of rejection. Any other result from readBoundedFile passes through how
// without a log line.
Ref<NSObject> readPropertyListFile(const std::string& path, bool mutableContainers, FileRead* how) {
  std::string bytes, why;
  FileRead r = readBoundedFile(path, kMaxParsedFileSize, bytes, &why);
  Ref<NSObject> plist;
  if (r == FileRead::Read) {
    Ref<NSError> error;
    plist = NSPropertyListSerialization::propertyListWithData_options_format_error(
        NSData::dataWithBytes_length(bytes.data(), bytes.size()),
        mutableContainers ? NSPropertyListMutableContainers : NSPropertyListImmutable, nullptr, &error);
    if (!plist) {
      r = FileRead::Refused;
      why = error && error->localizedDescription() ? error->localizedDescription()->utf8() : "is no property list";
    }
  }
  // One line per file and process, however many readers come upon it before it is rewritten.
  static auto* reported = new std::set<std::string>();
  // The insert runs only for refused files, and its second member is true only the first time a
  // path is added.
  if (r == FileRead::Refused && reported->insert(path).second) NSLog("%s ignored: %s", path.c_str(), why.c_str());
  if (how) *how = r;
  return plist;
}

bool writePropertyListFile(NSObject* plist, const std::string& path, bool privateFile) {
  Ref<NSData> data =
      NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, NSPropertyListXMLFormat_v1_0, 0, nullptr);
  return data && data->writeToFile(path, true, privateFile);
}
}  // namespace zplat

// A list whose top level is an array or a single value gives null here, just like a file that
// could not be read.
Ref<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(NSString* path) {
  if (!path) return nullptr;
  Ref<NSObject> o = zplat::readPropertyListFile(path->utf8(), false);
  return Ref<NSDictionary>(dynamic_cast<NSDictionary*>(o.get()));
}

// The flag is ignored: the file is written the same way whether or not the caller asks for an
// atomic write.
bool NSDictionary::writeToFile_atomically(NSString* path, bool) const {
  return path && zplat::writePropertyListFile(const_cast<NSDictionary*>(this), path->utf8(), false);
}
