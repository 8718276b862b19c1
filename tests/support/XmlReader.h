#pragma once
// Written XML read back with libxml2, the parser many of its readers use, within its default
// limits: a file it refuses is one they refuse too.

#include <libxml/tree.h>

#include <memory>
#include <string>

struct TXmlDocumentDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocument = std::unique_ptr<xmlDoc, TXmlDocumentDeleter>;

// The parsed document, without network access; null when the text is not well-formed.
TXmlDocument ReadXml(const std::string& text, const char* name);

// The attribute's value; empty when the element has none.
std::string XmlProperty(xmlNode* node, const char* name);
// The text inside the element, its descendants' included.
std::string XmlText(xmlNode* node);
bool Named(xmlNode* node, const char* name);
