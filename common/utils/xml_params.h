#ifndef COMMON_UTILS_XML_PARAMS_H
#define COMMON_UTILS_XML_PARAMS_H

// Utils: named parameters kept as child elements of an XML object.

#endif // COMMON_UTILS_XML_PARAMS_H
