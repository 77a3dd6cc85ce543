// XMP packets over exiv2 0.27's XMP toolkit. Everything here runs under the
// exiv2 lock (exiv2_session.h); exiv2's exceptions reach the caller's
// WithExiv2.
#include "metadata/xmp_packet.h"

#include <exiv2/exiv2.hpp>

#include <utility>
#include <vector>

#include "metadata/metadata.h"
#include "metadata/xmp_text.h"

namespace {

constexpr const char* kTiffNs = "http://ns.adobe.com/tiff/1.0/";
constexpr const char* kExifNs = "http://ns.adobe.com/exif/1.0/";

// The fields to patch in the text; UpdateXmp must cover the same ones, or the comparison in
// PrepareXmpPacket would see a difference and force a rewrite.
std::vector<XmpTextField> FieldsFor(const MetadataUpdate& update) {
  std::vector<XmpTextField> fields;
  if (update.resetOrientation) fields.push_back({kTiffNs, "Orientation", 1});
  fields.insert(fields.end(), {{kExifNs, "PixelXDimension", update.width},
                               {kExifNs, "PixelYDimension", update.height},
                               {kTiffNs, "ImageWidth", update.width},
                               {kTiffNs, "ImageLength", update.height}});
  return fields;
}

// The same fields as the toolkit names them, set where present.
void UpdateXmp(Exiv2::XmpData& xmp, const MetadataUpdate& update) {
  const std::string width = std::to_string(update.width), height = std::to_string(update.height);
  const std::pair<const char*, std::string> kSizes[] = {{"Xmp.exif.PixelXDimension", width},
                                                        {"Xmp.exif.PixelYDimension", height},
                                                        {"Xmp.tiff.ImageWidth", width},
                                                        {"Xmp.tiff.ImageLength", height}};
  for (const auto& [key, value] : kSizes) {
    auto it = xmp.findKey(Exiv2::XmpKey(key));
    // An absent property is not added, just as the text patch replaces existing numbers and
    // inserts none.
    if (it != xmp.end()) it->setValue(value);
  }
  if (update.resetOrientation) {
    auto it = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (it != xmp.end()) it->setValue("1");
  }
}

// Lists key and value pairs in the order of the toolkit's data, so comparing two lists is
// sensitive to order as well as values.
std::vector<std::pair<std::string, std::string>> Properties(const Exiv2::XmpData& xmp) {
  std::vector<std::pair<std::string, std::string>> properties;
  for (const Exiv2::Xmpdatum& datum : xmp) properties.emplace_back(datum.key(), datum.toString());
  return properties;
}

// A packet that parses but yields no property counts as not decoded, which sends PrepareXmpPacket
// to its plain XML check.
bool Decodes(const std::string& packet, Exiv2::XmpData& xmp) {
  xmp.clear();
  return Exiv2::XmpParser::decode(xmp, packet) == 0 && !xmp.empty();
}

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

std::string PrepareXmpPacket(const std::string& source, const MetadataUpdate& update, size_t limit,
                             MetadataReport& report) {
  if (source.empty()) return {};
  std::vector<std::string> names;
  // names receives the qualified names that were set, such as tiff:Orientation; they become the
  // note's detail and help decide later between Patched and Carried.
  std::string packet = PatchXmpFields(source, FieldsFor(update), names);
  std::string how = Join(names);
  bool rewritten = false;

  Exiv2::XmpData expected;
  if (Decodes(source, expected)) {
    // From here expected is the source as the toolkit reads it with the new values put in, and the
    // patched text must decode to the same list. A width written as 4000.0 shows the difference:
    // the text patch takes plain digits and leaves it, UpdateXmp sets it, so the lists differ and
    // the toolkit writes the packet.
    UpdateXmp(expected, update);
    Exiv2::XmpData patched;
    if (!Decodes(packet, patched) || Properties(patched) != Properties(expected)) {
      // The text did not take the values the toolkit sees: let it write them.
      if (Exiv2::XmpParser::encode(packet, expected) != 0) {
        report.Add("XMP", MetadataFate::Dropped, "exiv2 cannot write it");
        return {};
      }
      // The encoder's output replaces the patched text, so the list of patched names no longer
      // describes it.
      how = "rewritten by exiv2";
      rewritten = true;
    }
  } else if (IsXmlWithRdf(packet)) {
    how += std::string(how.empty() ? "" : "; ") + "kept as text, exiv2 refuses it";
  } else {
    report.Add("XMP", MetadataFate::Dropped, "not XML");
    return {};
  }
  // Padding is given up when the limit demands it, and the size is then tested again.
  if (packet.size() > limit) packet = WithoutPadding(packet);
  if (packet.size() > limit) {
    report.Add("XMP", MetadataFate::Dropped, "larger than the output holds");
    return {};
  }
  report.Add("XMP", rewritten || !names.empty() ? MetadataFate::Patched : MetadataFate::Carried,
             how);
  return packet;
}
