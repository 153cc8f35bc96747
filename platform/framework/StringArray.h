/*
 * Specialises the element array template for CString and adds the runtime class record that
 * identifies the type at run time.
 */
#pragma once
// A growable array of wide strings.

#include "platform/framework/ElementArray.h"
#include "platform/framework/String.h"

class CStringArray : public CElementArray<CString> {
public:
    CStringArray() = default;
    ~CStringArray() override;
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCStringArray;
};
