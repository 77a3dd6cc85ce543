#pragma once

#include <string>
#include <vector>

// XMP packets as text, without an XMP toolkit: the few edits a conversion
// makes are done where the values stand, so everything else in the packet
// (formatting, padding, values a toolkit would rewrite, properties a
// toolkit refuses) stays byte for byte.

// One property to set: a namespace, a property name and the decimal value.
struct XmpTextField {
  const char* ns;
  const char* name;
  unsigned value;
};

// The packet with each field that stands as a whole number in an attribute
// (prefix:name="6") or a simple element (<prefix:name>6</prefix:name>) set
// to its value, under any prefix the packet binds to the field's namespace.
// Fields not found that way are left alone; names lists those set (as
// "prefix:name", once each).
std::string PatchXmpFields(const std::string& packet, const std::vector<XmpTextField>& fields,
                           std::vector<std::string>& names);

// True for well-formed XML (namespace prefixes aside) that holds an
// rdf:RDF element: a packet that other tools can read even where an XMP
// toolkit refuses it.
bool IsXmlWithRdf(const std::string& packet);

// The packet without the whitespace padding before its closing
// processing instruction (XMP part 1, 7.3.2), which writers add so that the
// packet can grow in place.
std::string WithoutPadding(const std::string& packet);

// The value of xmpNote:HasExtendedXMP, the GUID that names the packet's
// extension (XMP part 3, 1.1.3.1); empty when the packet names none.
std::string ExtendedXmpGuid(const std::string& packet);
