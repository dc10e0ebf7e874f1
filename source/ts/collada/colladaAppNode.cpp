// Nodes of a COLLADA scene: their extras, user properties, transform
// elements, children, meshes and composed transforms.
#include "ts/collada/colladaAppNode.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include <dom/domAny.h>
#include <dom/domGeometry.h>
#include <dom/domInstance_controller.h>
#include <dom/domInstance_geometry.h>
#include <dom/domInstance_node.h>
#include <dom/domLookat.h>
#include <dom/domMatrix.h>
#include <dom/domRotate.h>
#include <dom/domScale.h>
#include <dom/domSkew.h>
#include <dom/domTranslate.h>

#include "console/console.h"
#include "ts/collada/colladaAppMesh.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaTransforms.h"
#include "ts/collada/colladaUtils.h"
#include "ts/loader/tsShapeLoader.h"

namespace
{
// Null stands for both a missing element and one of another type. The type check is what makes the
// cast below valid.
const char* anyText(const daeElement* element)
{
    if (!element || element->typeID() != domAny::ID())
        return nullptr;
    return static_cast<const domAny*>(element)->getValue();
}

// Must accept the same types that valuesAt and composeTransform tell apart: valuesAt leaves the
// values empty for an unlisted type, and composeTransform treats it as a matrix.
bool isTransformElement(const daeElement* element)
{
    const daeInt type = element->typeID();
    return type == domLookat::ID() || type == domMatrix::ID() || type == domRotate::ID() ||
           type == domScale::ID() || type == domSkew::ID() || type == domTranslate::ID();
}

// T has to be the element's real type, since the cast is unchecked; valuesAt picks it by typeID.
// The numbers are copied, so curves applied later change the copy and leave the document's values
// alone.
template <class T>
std::vector<double> elementValues(const daeElement* element)
{
    const auto& values = static_cast<const T*>(element)->getValue();
    std::vector<double> out(values.getCount());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = values[k];
    return out;
}

/// The first word of text: leading white space skipped, ended at the next
/// white space (bytes 0x80 and above are never white space).
std::string firstWord(const char* text)
{
    // The range test comes first so that bytes of multi-byte UTF-8 characters stay inside the word
    // whatever the locale. The cast is needed because std::isspace is undefined for negative char
    // values.
    const auto space = [](char c)
    { return static_cast<unsigned char>(c) < 0x80 && std::isspace(static_cast<unsigned char>(c)); };
    while (*text && space(*text))
        ++text;
    const char* end = text;
    while (*end && !space(*end))
        ++end;
    return std::string(text, end);
}
} // namespace

// ---- Extras ------------------------------------------------------------------------

ColladaExtension_node::ColladaExtension_node(const domNode* node)
{
    // The technique member is pointed at one profile at a time, so each group of reads has to
    // follow its own assignment.
    technique = findTechniqueByProfile(node->getExtra_array(), "FCOLLADA");
    readAnimatable("visibility", visibility, 1.0);
    if (const char* text = anyText(findValueElement("user_properties")))
        userProperties = text;

    technique = findTechniqueByProfile(node->getExtra_array(), "OpenCOLLADA");
    // The second profile's visibility counts only if the first gave no element, while its user
    // properties replace the earlier ones whenever the element exists. One without text even
    // clears them, since null becomes an empty string.
    if (!visibility.element)
        readAnimatable("visibility", visibility, 1.0);
    if (const daeElement* element = findValueElement("user_properties"))
    {
        const char* text = anyText(element);
        userProperties = text ? text : "";
    }
}

// Starts from the numbers written in the document, then lets active curves overwrite single
// entries. A negative time, such as the -1 of the default pose, skips the curves and gives the
// static values.
std::vector<double> AnimatableTransform::valuesAt(float time) const
{
    std::vector<double> values;
    const daeInt type = element->typeID();
    if (type == domTranslate::ID())
        values = elementValues<domTranslate>(element);
    else if (type == domScale::ID())
        values = elementValues<domScale>(element);
    else if (type == domRotate::ID())
        values = elementValues<domRotate>(element);
    else if (type == domSkew::ID())
        values = elementValues<domSkew>(element);
    else if (type == domLookat::ID())
        values = elementValues<domLookat>(element);
    else if (type == domMatrix::ID())
        values = elementValues<domMatrix>(element);
    if (time >= 0.0f)
        if (const AnimCurveList* curves = AnimCurveList::of(element))
            curves->apply(time, values.data(), std::int32_t(values.size()));
    return values;
}

// ---- Node --------------------------------------------------------------------------

ColladaAppNode::ColladaAppNode(const domNode* node, ColladaAppNode* parent, bool instanced)
    : mNode(node), mParent(parent), mExtension(new ColladaExtension_node(node))
{
    // Depth counts every wrapped level, plain child nodes as well as instances. Only
    // <instance_node>s are refused at MaxInstanceDepth; plain children are still followed.
    mDepth = parent ? parent->mDepth + 1 : 0;
    // The flag passes down from the parent, so a whole instanced subtree counts towards
    // MaxInstancedCopies. The destructor takes back exactly what is added here, so mCopy must not
    // change in between.
    mCopy = instanced || (parent && parent->mCopy);
    if (mCopy)
        ++sLiveCopies;
    name = elementNameOrId(node);
    parentName = parent ? parent->getName() : "ROOT";

    // "name = value" pairs; a name seen again keeps its first value, and
    // the first word without '=' ends the list.
    std::string text(mExtension->userProperties.c_str());
    // Each round handles one pair. For "a = 1 b = 2" the '=' is at 2, the key is "a", the value
    // "1" starts at 4, and position becomes 4 + 1 + 1 = 6, where "b" begins.
    std::size_t position = 0;
    while (position < text.size())
    {
        const std::size_t equals = text.find('=', position);
        if (equals == std::string::npos)
            break;
        const std::string key = firstWord(text.substr(position, equals - position).c_str());
        const char* valueStart = text.c_str() + equals + 1;
        // Repeats the white space skipping of firstWord because only the word comes back from it,
        // not where it began; the next position is computed from that start.
        const char* afterSpace = valueStart;
        while (*afterSpace && static_cast<unsigned char>(*afterSpace) < 0x80 &&
               std::isspace(static_cast<unsigned char>(*afterSpace)))
            ++afterSpace;
        const std::string value = firstWord(valueStart);
        // Names are one whatever their case: the first spelling keeps its value.
        bool known = false;
        // The map itself compares case, so a spelling that differs only in case has to be searched
        // for by hand. With "Size = 1 size = 2" only "Size" is stored, with 1.
        for (const auto& [name, stored] : mProperties)
            known = known || strcasecmp(name.c_str(), key.c_str()) == 0;
        // strtod reads the leading number and gives 0 for a word that has none, so a property with
        // a textual value is stored as 0.
        if (!known)
            mProperties.emplace(key, float(std::strtod(value.c_str(), nullptr)));
        position = std::size_t(afterSpace - text.c_str()) + value.size() + 1;
    }

    // Document order is kept because composeTransform multiplies the elements in this order, and
    // matrix products do not commute.
    const daeElementRefArray& contents = node->getContents();
    for (std::size_t k = 0; k < contents.getCount(); ++k)
        if (contents[k] && isTransformElement(contents[k]))
            mTransforms.push_back(AnimatableTransform{contents[k]});
}

std::int32_t ColladaAppNode::sLiveCopies = 0;

ColladaAppNode::~ColladaAppNode()
{
    if (mCopy)
        --sLiveCopies;
    delete mExtension;
}

// A controller instance always gets a mesh object. A geometry instance gets one only if its url
// resolves to a <geometry> that holds a <mesh>, so splines and broken links are passed over
// without a note.
void ColladaAppNode::collectMeshes()
{
    const daeElementRefArray& contents = mNode->getContents();
    for (std::size_t k = 0; k < contents.getCount(); ++k)
    {
        const daeElement* child = contents[k];
        if (!child)
            continue;
        if (child->typeID() == domInstance_controller::ID())
            meshes.push_back(new ColladaAppMesh(static_cast<const domInstance_controller*>(child), this));
        else if (child->typeID() == domInstance_geometry::ID())
        {
            const auto* instance = static_cast<const domInstance_geometry*>(child);
            const daeElement* target = instance->getUrl().getElement();
            if (target && target->typeID() == domGeometry::ID() &&
                static_cast<const domGeometry*>(target)->getMesh())
                meshes.push_back(new ColladaAppMesh(instance, this));
        }
    }
}

// The walk starts at this node itself, so a node that directly instances itself is caught as well
// as a longer cycle through its parents.
bool ColladaAppNode::hasAncestor(const domNode* node) const
{
    for (const ColladaAppNode* up = this; up; up = up->mParent)
        if (up->mNode == node)
            return true;
    return false;
}

void ColladaAppNode::collectChildren()
{
    if (mChildrenCollected)
        return;
    // Set before the walk, so a node that ends up without children is not walked again and its
    // warnings are not repeated.
    mChildrenCollected = true;
    const daeElementRefArray& contents = mNode->getContents();
    bool full = false;
    // Past the bound, the copies made so far are the scene: a note once per
    // node whose children are left out.
    const auto copyRefused = [this, &full](bool copy)
    {
        // Nodes outside any instance are never refused, however many copies exist. The test has to
        // run before a child is constructed, because the constructor already raises the count.
        if (!copy || sLiveCopies < MaxInstancedCopies)
            return false;
        if (!full)
            Con::warnLine("Skipping the nodes below '%s': the scene already holds %d copies of instanced nodes",
                          getName(), MaxInstancedCopies);
        full = true;
        return true;
    };
    for (std::size_t k = 0; k < contents.getCount(); ++k)
    {
        const daeElement* child = contents[k];
        if (!child)
            continue;
        if (child->typeID() == domNode::ID())
        {
            // The child is built without the instanced flag but takes over this node's mCopy, so
            // that is the value to test against the bound.
            if (!copyRefused(mCopy))
                children.push_back(new ColladaAppNode(static_cast<const domNode*>(child), this));
        }
        else if (child->typeID() == domInstance_node::ID())
        {
            const auto* instance = static_cast<const domInstance_node*>(child);
            const daeElement* target = instance->getUrl().getElement();
            if (!target || target->typeID() != domNode::ID())
            {
                Con::warnLine("Failed to resolve instance_node with url=%s", instance->getUrl().originalStr().c_str());
                continue;
            }
            const auto* instanced = static_cast<const domNode*>(target);
            // A node that instances itself, or a chain of instances deeper
            // than any scene needs, would grow without end.
            if (hasAncestor(instanced) || mDepth >= MaxInstanceDepth)
            {
                Con::warnLine("Skipping instance_node with url=%s: it instances its own ancestor or nests too deep",
                              instance->getUrl().originalStr().c_str());
                continue;
            }
            if (!copyRefused(true))
                children.push_back(new ColladaAppNode(instanced, this, true));
        }
    }
}

// Builds the matrix from the root down: the parent's result first, then this node's elements
// multiplied on the right. The result may still be mirrored, and children build on it in that
// form; getTransformAt corrects only its own copy.
MatrixF ColladaAppNode::composeTransform(float time)
{
    // One remembered time is enough for siblings that ask their parent for the same moment in
    // turn. The initial -2 marks an empty cache, so it must not be used as a time.
    if (time == mLastTime)
        return mLastTransform;

    MatrixF current(true);
    if (mParent)
        current = mParent->composeTransform(time);
    else
    {
        // Only a root applies the unit and the up axis; descendants inherit both through the
        // parent's matrix. A bounds root gets the unit scale but no axis change.
        const float unit = ColladaUtils::importOptions().unit;
        current.scale(Point3F(unit, unit, unit));
        if (!isBounds())
            ColladaUtils::applyUpAxis(current);
    }

    const bool ignoreScale = ColladaUtils::importOptions().ignoreNodeScale;
    for (const AnimatableTransform& transform : mTransforms)
    {
        const std::vector<double> values = transform.valuesAt(time);
        const double* data = values.data();
        const std::size_t count = values.size();
        const daeInt type = transform.element->typeID();
        MatrixF m(true);
        if (type == domTranslate::ID())
            m = translateMatrix(data, count);
        else if (type == domScale::ID())
            m = scaleMatrix(data, count);
        else if (type == domRotate::ID())
            m = rotateMatrix(data, count);
        else if (type == domSkew::ID())
            m = skewMatrix(data, count);
        else if (type == domLookat::ID())
            m = lookatMatrix(data, count);
        else
            m = matrixFromValues(data, count);
        // Scale is removed from each element's matrix before it is multiplied in, so the unit
        // scale put in at the root survives.
        if (ignoreScale)
            removeScale(m);
        current.mul(m);
    }
    mLastTime = time;
    mLastTransform = current;
    return current;
}

MatrixF ColladaAppNode::getTransformAt(float time)
{
    // The default pose has a cache of its own because the one in composeTransform holds a single
    // time and is overwritten when another is sampled.
    if (time == -1.0f && mDefaultCached)
        return mDefaultTransform;
    MatrixF result = composeTransform(time);
    // A negative determinant means the axes are mirrored; flipping one axis makes it positive
    // again. For a node scaled by (1, 1, -1) it goes from -1 to 1. mMirrored records that this
    // happened and is not cleared by later calls.
    if (result.determinant() < 0.0f)
    {
        result.scale(Point3F(1.0f, 1.0f, -1.0f));
        mMirrored = true;
    }
    if (time == -1.0f)
    {
        mDefaultTransform = result;
        mDefaultCached = true;
    }
    return result;
}

// Counts active curves on this node's own transform elements and its visibility, not those of its
// parents. A node without a visibility element adds nothing, as AnimCurveList::of returns null for
// null.
std::int64_t ColladaAppNode::activeChannelCount()
{
    std::int64_t count = 0;
    for (const AnimatableTransform& transform : mTransforms)
        if (const AnimCurveList* curves = AnimCurveList::of(transform.element))
            count += std::int64_t(curves->activeCount());
    if (const AnimCurveList* curves = AnimCurveList::of(mExtension->visibility.element))
        count += std::int64_t(curves->activeCount());
    return count;
}

// Compares the document node, not the wrapper, so two copies made by different instances of one
// <node> are the same. A null or other kind of AppNode gives false.
bool ColladaAppNode::isSameNode(AppNode* other)
{
    const auto* node = dynamic_cast<ColladaAppNode*>(other);
    return node && node->mNode == mNode;
}

// The lookup is by exact spelling, although the constructor ignores case when it drops repeated
// names. If nothing is found, value keeps what the caller put in.
bool ColladaAppNode::getFloatProperty(const char* propName, float& value)
{
    const auto found = mProperties.find(propName ? propName : "");
    if (found == mProperties.end())
        return false;
    value = found->second;
    return true;
}

// The stored float is cut towards zero: 2.7 gives 2 and -2.7 gives -2.
bool ColladaAppNode::getIntProperty(const char* propName, std::int32_t& value)
{
    float f = float(value);
    const bool found = getFloatProperty(propName, f);
    value = std::int32_t(f);
    return found;
}

// Any number other than 0 is true. The caller's default goes in as 1 or 0, so it comes back
// unchanged when the property is missing.
bool ColladaAppNode::getBoolProperty(const char* propName, bool& value)
{
    float f = value ? 1.0f : 0.0f;
    const bool found = getFloatProperty(propName, f);
    value = f != 0.0f;
    return found;
}
