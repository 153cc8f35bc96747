#pragma once
// A growable array of unsigned integers.

#include "platform/framework/ElementArray.h"

class CUIntArray : public CElementArray<UINT> {
public:
    CUIntArray() = default;
    ~CUIntArray() override;
    const CRuntimeClass* GetRuntimeClass() const override;
    static const CRuntimeClass classCUIntArray;
};
