import QtQuick

// The brand logo as an image, fit inside the box without cropping. Every view that shows the logo uses
// this one: the window keeps one texture per picture, shared by all the images that show it, so they
// must agree on its sampling. An image of the same picture without mipmaps, drawn after a mipmapped one
// (the profile tiles after the splash's logo), would ask Qt to rebuild the texture from image data it has
// already let go.
Image {
    source: "qrc:/qorvex/assets/icon/logo qorvex.png"
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
}
