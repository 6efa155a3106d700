#ifndef COMMON_UTILS_H
#define COMMON_UTILS_H

// The helpers of namespace Utils, one header per topic.
#include "common/utils/base64.h"
#include "common/utils/crypto.h"
#include "common/utils/environment.h"
#include "common/utils/files.h"
#include "common/utils/float_lists.h"
#include "common/utils/numbers.h"
#include "common/utils/strings.h"
#include "common/utils/system.h"
#include "common/utils/texts.h"
#include "common/utils/ucs2.h"
#include "common/utils/unicode_case.h"
#include "common/utils/xml_attributes.h"
#include "common/utils/xml_params.h"

#endif // COMMON_UTILS_H
