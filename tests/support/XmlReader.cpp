/*
 * Wraps libxml2 calls so that callers get an owning document and plain strings.
 */
#include "XmlReader.h"

#include <libxml/parser.h>

TXmlDocument ReadXml(const std::string& text, const char* name)
{
    return TXmlDocument(xmlReadMemory(text.data(), static_cast<int>(text.size()), name, nullptr, XML_PARSE_NONET));
}

std::string XmlProperty(xmlNode* node, const char* name)
{
    // The result is a copy the caller owns, or null without the attribute; it goes into the string
    // before xmlFree releases it.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string XmlText(xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool Named(xmlNode* node, const char* name)
{
    // The type comes first because text and comments are nodes too, and only elements may match.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}
