// Property lists through libplist: XML and binary in, XML out.
#include <Foundation/Foundation.h>
#include <zplat/PropertyList.h>

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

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
        if (!val) { free(key); break; }
        Ref<NSObject> v = fromNode(val, mutableContainers);
        Ref<NSString> k = NSString::stringWithUTF8(key ? key : "");
        free(key);
        if (!v) { free(it); return nullptr; }
        d->setObject_forKey(v, k);
      }
      free(it);
      if (mutableContainers) return d;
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
      return NSDate::dateWithTimeIntervalSinceReferenceDate(sec + usec / 1e6);
    }
    default:
      return nullptr;
  }
}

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
    double v = t->timeIntervalSinceReferenceDate();
    double sec = std::floor(v);
    return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>((v - sec) * 1e6));
  }
  if (auto* d = dynamic_cast<NSDictionary*>(o)) {
    plist_t node = plist_new_dict();
    for (const auto& e : d->entries()) {
      plist_t v = toNode(e.second);
      if (!v) { plist_free(node); return nullptr; }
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

Ref<NSError> plistError(const char* text) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObject_forKey(NSString::stringWithUTF8(text), NSLocalizedDescriptionKey);
  return NSError::errorWithDomain_code_userInfo(NSSTR("NSCocoaErrorDomain"), 3840, info);
}

}  // namespace

Ref<NSObject> NSPropertyListSerialization::propertyListWithData_options_format_error(
    NSData* data, NSPropertyListMutabilityOptions options, NSPropertyListFormat* format, Ref<NSError>* error) {
  if (!data || data->length() == 0 || data->length() > 0x7fffffff) {
    if (error) *error = plistError("No property list data.");
    return nullptr;
  }
  plist_t root = nullptr;
  const char* bytes = static_cast<const char*>(data->bytes());
  plist_from_memory(bytes, static_cast<uint32_t>(data->length()), &root);
  if (!root) {
    if (error) *error = plistError("The data is not a property list.");
    return nullptr;
  }
  if (format)
    *format = data->length() >= 6 && memcmp(bytes, "bplist", 6) == 0 ? NSPropertyListBinaryFormat_v1_0
                                                                      : NSPropertyListXMLFormat_v1_0;
  Ref<NSObject> result = fromNode(root, options != NSPropertyListImmutable);
  plist_free(root);
  if (!result && error) *error = plistError("The property list holds an unsupported value.");
  return result;
}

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
Ref<NSObject> readPropertyListFile(const std::string& path, bool mutableContainers) {
  Ref<NSData> data = NSData::dataWithContentsOfFile(NSString::stringWithUTF8(path));
  if (!data) return nullptr;
  return NSPropertyListSerialization::propertyListWithData_options_format_error(
      data, mutableContainers ? NSPropertyListMutableContainers : NSPropertyListImmutable, nullptr, nullptr);
}

bool writePropertyListFile(NSObject* plist, const std::string& path, bool privateFile) {
  Ref<NSData> data =
      NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, NSPropertyListXMLFormat_v1_0, 0, nullptr);
  return data && data->writeToFile(path, true, privateFile);
}
}  // namespace zplat

Ref<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(NSString* path) {
  if (!path) return nullptr;
  Ref<NSObject> o = zplat::readPropertyListFile(path->utf8(), false);
  return Ref<NSDictionary>(dynamic_cast<NSDictionary*>(o.get()));
}

bool NSDictionary::writeToFile_atomically(NSString* path, bool) const {
  return path && zplat::writePropertyListFile(const_cast<NSDictionary*>(this), path->utf8(), false);
}
