// Kept apart from String.cpp so that programs which never load string resources do not need the
// resource table.
#include "platform/framework/String.h"
#include "platform/win/ResourceApi.h"

BOOL CString::LoadString(UINT id) {
    LPCWSTR resource = FindStringResource(id);
    *this = resource;
    return resource ? TRUE : FALSE;
}
