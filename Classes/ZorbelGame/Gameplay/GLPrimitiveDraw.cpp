/*
 * Each draw method makes the program current, sets its built-in uniforms, uploads the colour and
 * then submits the points, adding its draws to the runtime's counter. The object holds one
 * reference to the program from a successful InitShader until its destructor. While no program has
 * been found, both draw methods return without drawing.
 */
#include "ZorbelGame/Gameplay/GLPrimitiveDraw.h"

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "eng/runtime.h"

GLPrimitiveDraw::GLPrimitiveDraw() {
    InitShader();
}

GLPrimitiveDraw::~GLPrimitiveDraw() {
    if (program) program->Release();
}

void GLPrimitiveDraw::InitShader() {
    eng::Program* found = eng::Programs::Get(eng::Programs::PositionUniformColor);
    if (!found) {
        MY_LOG_ERROR("GLPrimitiveDraw: no position-with-uniform-colour program");
        return;
    }
    // Retaining the new program before releasing the held one keeps its count above zero when a
    // repeated call finds the same program.
    found->Retain();
    if (program) program->Release();
    program = found;
    colorLocation = program->UniformLocation("u_color");
}

void GLPrimitiveDraw::UseWithColour(eng::Color4 colour) {
    program->SetUniform4f(colorLocation, static_cast<float>(colour.r / 255.0),
                          static_cast<float>(colour.g / 255.0), static_cast<float>(colour.b / 255.0),
                          static_cast<float>(colour.a / 255.0));
}

void GLPrimitiveDraw::DrawPolygon(const eng::Vec2* points, int count, eng::Color4 colour) {
    if (!program) return;
    program->Use();
    program->SetBuiltinUniforms();
    UseWithColour(colour);
    eng::Runtime::Inst().DrawLineLoop(points, count);
    eng::Runtime::Inst().AddDrawCalls(1);
}

void GLPrimitiveDraw::DrawSolidPolygon(const eng::Vec2* points, int count, eng::Color4 outlineColour,
                                       eng::Color4 fillColour) {
    if (!program) return;
    program->Use();
    program->SetBuiltinUniforms();
    UseWithColour(fillColour);
    eng::Runtime::Inst().DrawTriangleFan(points, count);
    // Only the colour changes between the two draws; the program and its built-in uniforms stay
    // set from above.
    UseWithColour(outlineColour);
    eng::Runtime::Inst().DrawLineLoop(points, count);
    eng::Runtime::Inst().AddDrawCalls(2);
}
