/*
 * Edits and examines XMP packets as plain text, so that what is not patched keeps its exact bytes.
 * PatchXmpFields finds the prefixes bound to a field's namespace, searches for prefix:name and
 * lets ReplaceNumberAt swap the digits, in an attribute or a simple element. The other functions
 * check that a packet is well-formed XML with an RDF element, strip its padding and find the GUID
 * of its extension. The caller's packet stays unchanged; new text is returned as a copy.
 */
#include "metadata/xmp_text.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
         c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// The prefixes the packet binds to a namespace: xmlns:prefix="uri".
std::vector<std::string> PrefixesOf(const std::string& packet, const std::string& uri) {
  // A packet may bind one URI to several prefixes; each is listed once, and the URI must match
  // character for character.
  std::vector<std::string> prefixes;
  static const std::string kXmlns = "xmlns:";
  for (size_t at = packet.find(kXmlns); at != std::string::npos; at = packet.find(kXmlns, at + 1)) {
    size_t end = at + kXmlns.size();
    while (end < packet.size() && IsNameChar(packet[end]) && packet[end] != ':') ++end;
    const std::string prefix = packet.substr(at + kXmlns.size(), end - at - kXmlns.size());
    size_t q = end;
    while (q < packet.size() && IsSpace(packet[q])) ++q;
    if (q >= packet.size() || packet[q] != '=') continue;
    ++q;
    while (q < packet.size() && IsSpace(packet[q])) ++q;
    if (q >= packet.size() || (packet[q] != '"' && packet[q] != '\'')) continue;
    const size_t close = packet.find(packet[q], q + 1);
    if (close != std::string::npos && packet.compare(q + 1, close - q - 1, uri) == 0 &&
        !prefix.empty() && std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
      prefixes.push_back(prefix);
  }
  return prefixes;
}

// Replaces the number that follows qualified at at, if it is one: the
// value of an attribute or the text of a simple element. Returns whether it
// did; at moves past what it looked at.
bool ReplaceNumberAt(std::string& packet, size_t& at, const std::string& qualified,
                     const std::string& value) {
  const bool element = at > 0 && packet[at - 1] == '<';
  size_t p = at + qualified.size();
  // Set before the early returns, so the caller's search moves on even when nothing is replaced.
  at = p;
  if (p >= packet.size()) return false;
  size_t begin = 0, end = 0;
  if (element) {
    if (packet[p] != '>') return false;
    begin = p + 1;
    end = packet.find('<', begin);
    // The closing tag must follow the text directly, which rules out elements with nested content.
    if (end == std::string::npos ||
        packet.compare(end, 2 + qualified.size() + 1, "</" + qualified + ">") != 0)
      return false;
  } else {
    while (p < packet.size() && IsSpace(packet[p])) ++p;
    if (p >= packet.size() || packet[p] != '=') return false;
    ++p;
    while (p < packet.size() && IsSpace(packet[p])) ++p;
    if (p >= packet.size() || (packet[p] != '"' && packet[p] != '\'')) return false;
    begin = p + 1;
    end = packet.find(packet[p], begin);
    if (end == std::string::npos) return false;
  }
  size_t first = begin, last = end;
  while (first < last && IsSpace(packet[first])) ++first;
  while (last > first && IsSpace(packet[last - 1])) --last;
  // Surrounding white space stays: with 800 as value, " 4000 " becomes " 800 ". An empty, signed
  // or fractional value is left alone.
  if (!IsDigits(packet.substr(first, last - first))) return false;
  packet.replace(first, last - first, value);
  at = first + value.size();
  return true;
}

}  // namespace

std::string PatchXmpFields(const std::string& packet, const std::vector<XmpTextField>& fields,
                           std::vector<std::string>& names) {
  std::string out = packet;
  for (const XmpTextField& field : fields) {
    const std::string value = std::to_string(field.value);
    for (const std::string& prefix : PrefixesOf(out, field.ns)) {
      const std::string qualified = prefix + ":" + field.name;
      bool set = false;
      for (size_t at = out.find(qualified); at != std::string::npos; at = out.find(qualified, at)) {
        const char before = at > 0 ? out[at - 1] : '\0';
        const size_t after = at + qualified.size();
        // For tiff:ImageWidth this passes over the closing tag, where a slash comes before, and
        // longer names such as tiff:ImageWidthX.
        const bool boundary =
            (before == '<' || IsSpace(before)) && (after >= out.size() || !IsNameChar(out[after]));
        if (!boundary) {
          at = after;
          continue;
        }
        // The call stands before set, since || would skip it once set is true and leave later
        // occurrences unpatched.
        set = ReplaceNumberAt(out, at, qualified, value) || set;
      }
      if (set && std::find(names.begin(), names.end(), qualified) == names.end())
        names.push_back(qualified);
    }
  }
  return out;
}

bool IsXmlWithRdf(const std::string& packet) {
  QXmlStreamReader reader(QByteArray::fromRawData(packet.data(), static_cast<int>(packet.size())));
  // Without namespace processing the prefix is compared as written, so RDF bound to a prefix other
  // than rdf is not found.
  reader.setNamespaceProcessing(false);
  bool rdf = false;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement &&
        reader.qualifiedName() == QLatin1String("rdf:RDF"))
      rdf = true;
  }
  // The loop reads on after the RDF element, so an error behind it still refuses the packet.
  return rdf && !reader.hasError();
}

std::string WithoutPadding(const std::string& packet) {
  const size_t end = packet.rfind("<?xpacket end=");
  if (end == std::string::npos) return packet;
  size_t from = end;
  while (from > 0 && IsSpace(packet[from - 1])) --from;
  return packet.substr(0, from) + packet.substr(end);
}

std::string ExtendedXmpGuid(const std::string& packet) {
  static const std::string kName = "HasExtendedXMP";
  constexpr size_t kGuidChars = 32;
  for (size_t at = packet.find(kName); at != std::string::npos; at = packet.find(kName, at + 1)) {
    size_t p = at + kName.size();
    while (p < packet.size() && (IsSpace(packet[p]) || packet[p] == '=')) ++p;
    // Steps over an opening quote or the tag's >, so both the attribute and the element form are
    // read.
    if (p < packet.size() && (packet[p] == '"' || packet[p] == '\'' || packet[p] == '>')) ++p;
    if (p + kGuidChars > packet.size()) continue;
    std::string guid = packet.substr(p, kGuidChars);
    // Anything but 32 hex digits, such as what follows a closing tag, sends the search on to the
    // next occurrence.
    if (std::all_of(guid.begin(), guid.end(), [](unsigned char c) { return std::isxdigit(c); }))
      return guid;
  }
  return {};
}
