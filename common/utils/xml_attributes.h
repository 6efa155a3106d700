#ifndef COMMON_UTILS_XML_ATTRIBUTES_H
#define COMMON_UTILS_XML_ATTRIBUTES_H

// Utils: XML element lookup and attribute readers.

#endif // COMMON_UTILS_XML_ATTRIBUTES_H
