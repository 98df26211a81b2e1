// The OpenGL 3.3 core entry points the renderer uses, loaded at run time from the current
// context (SDL_GL_GetProcAddress), so nothing links against a particular libGL's exports.
// Internal to engine/render: only the GL back end includes it.
#pragma once
#include <GL/glcorearb.h>

#include <string>

namespace engine::render::gl {

// X(Name, NAME): gl<Name> with its type PFNGL<NAME>PROC.
#define VK_GL_FUNCTIONS(X)                                               \
  X(GetError, GETERROR)                                                  \
  X(GetString, GETSTRING)                                                \
  X(GetIntegerv, GETINTEGERV)                                            \
  X(Clear, CLEAR)                                                        \
  X(ClearColor, CLEARCOLOR)                                              \
  X(ClearDepth, CLEARDEPTH)                                              \
  X(Viewport, VIEWPORT)                                                  \
  X(Scissor, SCISSOR)                                                    \
  X(Enable, ENABLE)                                                      \
  X(Disable, DISABLE)                                                    \
  X(BlendFunc, BLENDFUNC)                                                \
  X(BlendFuncSeparate, BLENDFUNCSEPARATE)                                \
  X(DepthMask, DEPTHMASK)                                                \
  X(DepthFunc, DEPTHFUNC)                                                \
  X(CullFace, CULLFACE)                                                  \
  X(FrontFace, FRONTFACE)                                                \
  X(PixelStorei, PIXELSTOREI)                                            \
  X(ReadPixels, READPIXELS)                                              \
  X(ReadBuffer, READBUFFER)                                              \
  X(Finish, FINISH)                                                      \
  X(GenBuffers, GENBUFFERS)                                              \
  X(DeleteBuffers, DELETEBUFFERS)                                        \
  X(BindBuffer, BINDBUFFER)                                              \
  X(BufferData, BUFFERDATA)                                              \
  X(BufferSubData, BUFFERSUBDATA)                                        \
  X(GenVertexArrays, GENVERTEXARRAYS)                                    \
  X(DeleteVertexArrays, DELETEVERTEXARRAYS)                              \
  X(BindVertexArray, BINDVERTEXARRAY)                                    \
  X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY)                    \
  X(VertexAttribPointer, VERTEXATTRIBPOINTER)                            \
  X(VertexAttribDivisor, VERTEXATTRIBDIVISOR)                            \
  X(CreateShader, CREATESHADER)                                          \
  X(ShaderSource, SHADERSOURCE)                                          \
  X(CompileShader, COMPILESHADER)                                        \
  X(GetShaderiv, GETSHADERIV)                                            \
  X(GetShaderInfoLog, GETSHADERINFOLOG)                                  \
  X(DeleteShader, DELETESHADER)                                          \
  X(CreateProgram, CREATEPROGRAM)                                        \
  X(AttachShader, ATTACHSHADER)                                          \
  X(BindAttribLocation, BINDATTRIBLOCATION)                              \
  X(LinkProgram, LINKPROGRAM)                                            \
  X(GetProgramiv, GETPROGRAMIV)                                          \
  X(GetProgramInfoLog, GETPROGRAMINFOLOG)                                \
  X(DeleteProgram, DELETEPROGRAM)                                        \
  X(UseProgram, USEPROGRAM)                                              \
  X(GetUniformLocation, GETUNIFORMLOCATION)                              \
  X(Uniform1i, UNIFORM1I)                                                \
  X(Uniform1f, UNIFORM1F)                                                \
  X(Uniform3f, UNIFORM3F)                                                \
  X(Uniform4f, UNIFORM4F)                                                \
  X(UniformMatrix4fv, UNIFORMMATRIX4FV)                                  \
  X(GenTextures, GENTEXTURES)                                            \
  X(DeleteTextures, DELETETEXTURES)                                      \
  X(BindTexture, BINDTEXTURE)                                            \
  X(ActiveTexture, ACTIVETEXTURE)                                        \
  X(TexImage2D, TEXIMAGE2D)                                              \
  X(TexParameteri, TEXPARAMETERI)                                        \
  X(GenerateMipmap, GENERATEMIPMAP)                                      \
  X(DrawElements, DRAWELEMENTS)                                          \
  X(DrawElementsInstanced, DRAWELEMENTSINSTANCED)

#define VK_GL_DECLARE(Name, NAME) extern PFNGL##NAME##PROC Name;
// The same list drives the declarations here and the definitions and lookups in GlApi.cpp, so a
// new entry point needs just one more X line. These are plain pointers that start as null: calling
// one before Load has filled it is a call through null, not a GL error. They are shared by the
// whole process, so a second Load replaces them for existing renderers too, and a failed one can
// leave a mix of resolved and null pointers while Loaded() answers false. Check the result of Load
// before using any of them.
VK_GL_FUNCTIONS(VK_GL_DECLARE)
#undef VK_GL_DECLARE

using ProcLookup = void* (*)(const char* name);

// Resolves every entry point; false with the first missing name in `missing`.
bool Load(ProcLookup lookup, std::string& missing);
// True once Load succeeded (the pointers stay valid for the process, as with any GL loader).
bool Loaded();

}  // namespace engine::render::gl
