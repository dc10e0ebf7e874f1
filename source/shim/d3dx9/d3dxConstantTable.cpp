// The constant table of a shader blob, and D3DXGetShaderConstantTable.
#include "shim/d3dx9/d3dxConstantTable.h"

#include "console/console.h"

namespace
{
// The table owns its constants, and the constructor's move is the last change made to the vector.
// The name pointers handed out as handles and in descriptions point into it, so they stay valid
// for the table's lifetime.
class D3DXBlobConstantTable final : public ID3DXConstantTable
{
public:
    explicit D3DXBlobConstantTable(std::vector<D3DXShaderConstant> constants)
        : mConstants(std::move(constants))
    {
    }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override
    {
        if (!desc)
            return D3DERR_INVALIDCALL;
        desc->Creator = "Quenor HLSL to GLSL";
        desc->Version = 0;
        desc->Constants = static_cast<UINT>(mConstants.size());
        return S_OK;
    }
    // A handle is the constant's name, which lives as long as the table.
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override
    {
        // The table is flat, so a handle passed as parent has no members to list.
        if (parent || index >= mConstants.size())
            return nullptr;
        return mConstants[index].name.c_str();
    }
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override
    {
        // On entry count is the room in desc; on success it becomes the number written.
        if (!constant || !desc || !count || *count == 0)
            return D3DERR_INVALIDCALL;
        for (const D3DXShaderConstant& c : mConstants)
        {
            // Compares addresses, not text. A handle must come from this table's GetConstant; an
            // equal name stored elsewhere ends with count 0 and an error.
            if (c.name.c_str() != constant)
                continue;
            // The 0 and the null at the end mean no struct members and no default value.
            desc[0] = D3DXCONSTANT_DESC{
                c.name.c_str(), c.registerSet, c.registerIndex, c.registerCount, c.parameterClass,
                c.type,         c.rows,        c.columns,       c.elements,      0,
                c.bytes,        nullptr};
            *count = 1;
            return S_OK;
        }
        *count = 0;
        return D3DERR_INVALIDCALL;
    }

private:
    std::vector<D3DXShaderConstant> mConstants;
};
} // namespace

ID3DXConstantTable* makeD3DXConstantTable(std::vector<D3DXShaderConstant> constants)
{
    return new D3DXBlobConstantTable(std::move(constants));
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** constantTable)
{
    if (!constantTable)
        return D3DERR_INVALIDCALL;
    *constantTable = nullptr;
    const std::size_t size = D3DX::bytesAfter(function);
    D3DXShaderBlob blob;
    std::string error;
    if (!blob.read(reinterpret_cast<const std::uint8_t*>(function), size, error))
    {
        // A size of 0 selects the fixed message instead of the blob reader's. The caller's pointer
        // is already null by now.
        Con::errorLine("D3DXGetShaderConstantTable - %s", size ? error.c_str() : "code not in a D3DX buffer");
        return D3DERR_INVALIDCALL;
    }
    *constantTable = makeD3DXConstantTable(std::move(blob.constants));
    return S_OK;
}
